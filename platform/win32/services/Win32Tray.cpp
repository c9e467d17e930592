#include "platform/win32/services/Win32Tray.h"

#include "platform/Window.h"
#include "platform/win32/Messages.h"

namespace km::win32 {
namespace {

constexpr UINT kIconId = 1;

// Explorer runs at medium integrity: in a program run as administrator, UIPI would drop its
// TaskbarCreated, a registered message above WM_USER, and the icon would never come back after
// Explorer restarts. Only this window lets it through, not the whole process.
void letTaskbarCreatedThrough(HWND owner) {
    ChangeWindowMessageFilterEx(owner, taskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
}

}  // namespace

std::optional<int> trayEventKind(LPARAM mouseMessage) {
    switch (mouseMessage) {
        case WM_LBUTTONDBLCLK:
            return platform::kTrayDoubleClick;
        case WM_RBUTTONUP:
            return platform::kTrayRightClick;
        default:
            return std::nullopt;
    }
}

UINT taskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

TrayIcon::TrayIcon(HWND owner) : owner_(owner) {
    letTaskbarCreatedThrough(owner_);
}

NOTIFYICONDATAW TrayIcon::data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner_;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon_;
    tip_.copy(data.szTip, std::size(data.szTip) - 1);
    return data;
}

void TrayIcon::place(HICON icon, std::wstring_view tip) {
    icon_ = icon;
    tip_ = tip;
    NOTIFYICONDATAW icondata = data();
    // Either message may find the shell in the other state (an icon it dropped, or one left
    // from before), so the other one is tried when the first fails.
    UINT first = placed_ ? NIM_MODIFY : NIM_ADD;
    UINT second = placed_ ? NIM_ADD : NIM_MODIFY;
    if (!Shell_NotifyIconW(first, &icondata)) Shell_NotifyIconW(second, &icondata);
    // Kept even when the shell is not there yet, so that TaskbarCreated brings the icon.
    placed_ = true;
}

void TrayIcon::restore() {
    if (!placed_) return;
    NOTIFYICONDATAW icondata = data();
    Shell_NotifyIconW(NIM_ADD, &icondata);
}

void TrayIcon::remove() {
    if (!placed_) return;
    NOTIFYICONDATAW icondata = data();
    Shell_NotifyIconW(NIM_DELETE, &icondata);
    placed_ = false;
}

}  // namespace km::win32

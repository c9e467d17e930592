#include "platform/win32/services/Win32Desktop.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <iterator>
#include <string>
#include <string_view>

#include "platform/Window.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/ExternalLinks.h"
#include "platform/win32/toolkit/Win32Dpi.h"

namespace km::win32 {
namespace {

HWND ownerWindow(const platform::Window* owner) {
    return owner == nullptr ? nullptr : reinterpret_cast<HWND>(owner->handle().value);
}

// The message box's buttons are captioned in the system's own language ("OK" on an English
// Windows); the program's texts are Chinese. A hook on this thread sees the box before it shows.
thread_local HHOOK messageBoxHook = nullptr;

LRESULT CALLBACK captionMessageBoxButtons(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = messageBoxHook;
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, static_cast<int>(std::size(className)));
        if (std::wstring_view(className) == L"#32770") {
            SetDlgItemTextW(box, IDOK, L"确定");
            UnhookWindowsHookEx(hook);
            messageBoxHook = nullptr;
            return 0;
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

void showBox(const platform::Window* owner, std::string_view text, std::string_view title,
             UINT icon) {
    if (messageBoxHook == nullptr) {
        messageBoxHook =
            SetWindowsHookExW(WH_CBT, captionMessageBoxButtons, nullptr, GetCurrentThreadId());
    }
    MessageBoxW(ownerWindow(owner), toWide(text).c_str(), toWide(title).c_str(), MB_OK | icon);
    if (messageBoxHook != nullptr) {
        UnhookWindowsHookEx(messageBoxHook);
        messageBoxHook = nullptr;
    }
}

}  // namespace

Win32Desktop::~Win32Desktop() {
    waitForExternalLinks();
}

// In the tables' pixels at the primary monitor's own DPI, the DPI at which the program's
// windows there are laid out: a window placed at the far edge of this size ends at the
// monitor's edge whatever its scaling.
platform::Size Win32Desktop::screenSize() const {
    const HMONITOR monitor = primaryMonitor();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        info.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const UINT dpi = dpiForMonitor(monitor);
    return {toDesign(info.rcMonitor.right - info.rcMonitor.left, dpi),
            toDesign(info.rcMonitor.bottom - info.rcMonitor.top, dpi)};
}

// The primary monitor's work area (the task bar's side left out), in the same pixels as
// screenSize and counted from the monitor's corner.
platform::Rect Win32Desktop::workArea() const {
    const HMONITOR monitor = primaryMonitor();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        const platform::Size screen = screenSize();
        return {0, 0, screen.width, screen.height};
    }
    const UINT dpi = dpiForMonitor(monitor);
    return {toDesign(info.rcWork.left - info.rcMonitor.left, dpi),
            toDesign(info.rcWork.top - info.rcMonitor.top, dpi),
            toDesign(info.rcWork.right - info.rcWork.left, dpi),
            toDesign(info.rcWork.bottom - info.rcWork.top, dpi)};
}

// Both variants get the same visual style: the version-6 common controls named in the manifest.
void Win32Desktop::applyThemedLook(int) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_LINK_CLASS;
    InitCommonControlsEx(&controls);
}

void Win32Desktop::showMessage(const platform::Window* owner, std::string_view text,
                               std::string_view title) {
    showBox(owner, text, title, MB_ICONINFORMATION);
}

void Win32Desktop::showError(const platform::Window* owner, std::string_view text,
                             std::string_view title) {
    showBox(owner, text, title, MB_ICONERROR);
}

void Win32Desktop::openAddress(std::string_view address) {
    openExternalLink(toWide(address), SW_SHOWMAXIMIZED);
}

}  // namespace km::win32

#include "platform/win32/services/Win32Desktop.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/Window.h"
#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

HWND ownerWindow(const platform::Window* owner) {
    return owner == nullptr ? nullptr : reinterpret_cast<HWND>(owner->handle().value);
}

void showBox(const platform::Window* owner, std::string_view text, std::string_view title,
             UINT icon) {
    MessageBoxW(ownerWindow(owner), toWide(text).c_str(), toWide(title).c_str(), MB_OK | icon);
}

// The shell may take its time (it can start a browser or talk to one over DDE), so it gets a
// thread of its own with the single-threaded apartment the shell expects.
void openWithShell(const std::wstring& address) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = address.c_str();
    info.nShow = SW_SHOWMAXIMIZED;
    ShellExecuteExW(&info);
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace

Win32Desktop::~Win32Desktop() {
    for (std::thread& launch : launches_) launch.join();
}

platform::Size Win32Desktop::screenSize() const {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    const int safeDpi = dpi > 0 ? dpi : 96;
    return {MulDiv(GetSystemMetrics(SM_CXSCREEN), 96, safeDpi),
            MulDiv(GetSystemMetrics(SM_CYSCREEN), 96, safeDpi)};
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
    launches_.emplace_back(openWithShell, toWide(address));
}

}  // namespace km::win32

#include "platform/win32/services/Win32Desktop.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <string>

#include "platform/Window.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/ExternalLinks.h"

namespace km::win32 {
namespace {

HWND ownerWindow(const platform::Window* owner) {
    return owner == nullptr ? nullptr : reinterpret_cast<HWND>(owner->handle().value);
}

void showBox(const platform::Window* owner, std::string_view text, std::string_view title,
             UINT icon) {
    MessageBoxW(ownerWindow(owner), toWide(text).c_str(), toWide(title).c_str(), MB_OK | icon);
}

}  // namespace

Win32Desktop::~Win32Desktop() {
    waitForExternalLinks();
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
    openExternalLink(toWide(address), SW_SHOWMAXIMIZED);
}

}  // namespace km::win32

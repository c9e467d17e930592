// The window contract over the Windows backend: the user's acts arrive as the messages the
// system sends for them.
#include <windows.h>
#include <commctrl.h>

#include "platform/win32/Messages.h"
#include "platform/win32/window/Win32Window.h"
#include "platform/win32/window/Win32WindowSystem.h"
#include "tests/contract/WindowContract.h"

namespace km::contract {
namespace {

HWND windowOf(NativeHandle handle) {
    return reinterpret_cast<HWND>(handle.value);
}

struct Win32Rig {
    static win32::Win32WindowSystem& system() {
        static win32::Win32WindowSystem windows;
        return windows;
    }

    ~Win32Rig() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) win32::dispatchMessage(message);
    }

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) {
        return system().create(spec, owner);
    }
    // The button goes down and comes up again inside the unit, as BM_CLICK plays it for buttons.
    void click(platform::Window& window, std::string_view unit) {
        HWND child = windowOf(window.unitHandle(unit));
        SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        SendMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    }
    void closeBox(platform::Window& window) {
        if (HWND frame = windowOf(window.handle())) SendMessageW(frame, WM_CLOSE, 0, 0);
    }
    void chooseMenu(platform::Window& window, std::string_view item) {
        auto& win32Window = static_cast<win32::Win32Window&>(window);
        if (const std::optional<UINT> command = win32Window.menus().command(item))
            SendMessageW(windowOf(window.handle()), WM_COMMAND, MAKEWPARAM(*command, 0), 0);
    }
    bool shownChecked(platform::Window& window, std::string_view item) {
        return static_cast<win32::Win32Window&>(window).menus().isChecked(item);
    }
    void dragSlider(platform::Window& window, std::string_view slider, int position) {
        HWND bar = windowOf(window.unitHandle(slider));
        SendMessageW(bar, TBM_SETPOS, TRUE, position);
        SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                     reinterpret_cast<LPARAM>(bar));
    }
    // The key as the message loop gets it, addressed to the window itself.
    void dialogKey(platform::Window& window, platform::DialogKey key) {
        MSG message{};
        message.hwnd = windowOf(window.handle());
        message.message = WM_KEYDOWN;
        message.wParam = key == platform::DialogKey::Enter ? VK_RETURN : VK_ESCAPE;
        win32::dispatchMessage(message);
    }
    void changeDpi(platform::Window& window, int dpi) {
        HWND frame = windowOf(window.handle());
        RECT suggested{};
        GetWindowRect(frame, &suggested);
        SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
    }
    platform::Rect devicePlace(platform::Window& window, std::string_view unit) {
        HWND child = windowOf(window.unitHandle(unit));
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
        return {place.left, place.top, place.right - place.left, place.bottom - place.top};
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, WindowContract, Win32Rig);

}  // namespace
}  // namespace km::contract

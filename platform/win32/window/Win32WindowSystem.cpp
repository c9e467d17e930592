#include "platform/win32/window/Win32WindowSystem.h"

#include <windows.h>
#include <commctrl.h>

#include "platform/win32/controls/BrowserPane.h"
#include "platform/win32/controls/DrawingBox.h"
#include "platform/win32/controls/HotkeyBox.h"
#include "platform/win32/controls/HypertextBox.h"
#include "platform/win32/window/Win32Units.h"
#include "platform/win32/window/Win32Window.h"

namespace km::win32 {

Win32WindowSystem::Win32WindowSystem() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    registerUnitGroupClass();
    registerHotkeyBoxClass();
    registerHypertextBoxClass();
    registerDrawingBoxClass();
    registerBrowserPaneClass();
}

std::unique_ptr<platform::Window> Win32WindowSystem::create(const platform::WindowSpec& spec,
                                                            const platform::Window* owner) {
    return Win32Window::create(spec, owner);
}

void Win32WindowSystem::run() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) dispatchMessage(message);
}

void Win32WindowSystem::quit() {
    PostQuitMessage(0);
}

}  // namespace km::win32

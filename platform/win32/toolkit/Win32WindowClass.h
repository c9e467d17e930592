#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace km::win32 {

// What differs between the window classes of the backend.
struct WindowClassSpec {
    const wchar_t* name = nullptr;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    const wchar_t* cursor = IDC_ARROW;  // nullptr for none
    int backgroundColour = -1;          // a COLOR_* index; -1 paints no background
};

// Registers the class in this module and returns its atom; a class registered already (by an
// earlier call) gives its existing atom, so callers may register from every constructor.
ATOM registerWindowClass(const WindowClassSpec& spec);

// The one window procedure of the backend's own window classes. `Object` is the state behind a
// window of the class and provides:
//   static Object* attachTo(HWND window, const CREATESTRUCTW& create);  // at WM_NCCREATE
//   LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);  // every later message
//   void detach();  // at WM_NCDESTROY, once the window no longer leads to the object
// The object is found through GWLP_USERDATA, which nothing else of the window may use.
template <typename Object>
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Object* object = Object::attachTo(window, *reinterpret_cast<CREATESTRUCTW*>(lParam));
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    }
    auto* object = reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (object == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        object->detach();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return object->handleMessage(message, wParam, lParam);
}

// The painting messages of a control that fills all of its client area when it paints: its
// background is never erased first, which would flicker under the paint, and WM_PAINT goes to
// `paint`. Nothing for other messages.
template <typename Paint>
std::optional<LRESULT> paintWholeClientArea(UINT message, Paint&& paint) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return std::nullopt;
    paint();
    return 0;
}

// The object behind a window of a class that uses windowProcedure<Object>; the caller makes sure
// of the class.
template <typename Object>
Object* objectOfWindow(HWND window) {
    return reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The whole text of a window or control.
std::wstring windowText(HWND window);

}  // namespace km::win32

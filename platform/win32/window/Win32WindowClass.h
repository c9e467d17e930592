#pragma once

#include <windows.h>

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

}  // namespace km::win32

#pragma once

#include <windows.h>

#include <string>

namespace km::win32 {

// The hypertext box (kHypertextBoxClass of Messages.h): shows its window text, written in the
// markup of HypertextMarkup.h, as 9-point SimSun (or the WM_SETFONT font), black, with blue
// links that underline under the pointer and open in the system browser when clicked. It
// scrolls vertically when the text is taller than the box. Registering again does nothing.
void registerHypertextBoxClass();

// The address of the link under a point of the box's client area; empty where there is none.
std::wstring hypertextLinkAt(HWND box, POINT clientPoint);

}  // namespace km::win32

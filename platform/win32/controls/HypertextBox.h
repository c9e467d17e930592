#pragma once

#include <windows.h>

#include <string>

namespace km::win32 {

// The hypertext box (kHypertextBoxClass of Messages.h): shows its window text, written in the
// markup of HypertextMarkup.h, as 9-point SimSun (or the WM_SETFONT font), black, with blue
// links that underline under the pointer and open in the system browser when clicked. Its font
// and line spacing shrink until every line of the text fits the box's width unbroken and all of
// them its height; a text that fits at no size wraps and scrolls vertically. Registering again
// does nothing.
void registerHypertextBoxClass();

// The address of the link under a point of the box's client area; empty where there is none.
std::wstring hypertextLinkAt(HWND box, POINT clientPoint);
// How many rows of the box the text takes: its lines, and more where a line had to wrap.
int hypertextRowCount(HWND box);

}  // namespace km::win32

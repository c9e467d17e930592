#pragma once

#include <windows.h>

#include "platform/WindowTable.h"

namespace km::win32 {

// The program's window tables are laid out at 96 DPI; everything on screen is scaled from there.
inline constexpr UINT kDesignDpi = 96;

// The DPI of the monitor the window is on (per-monitor aware), or of the screen on systems
// that cannot tell per window.
UINT dpiForWindow(HWND window);

int toDevice(int designValue, UINT dpi);
int toDesign(int deviceValue, UINT dpi);
platform::Rect toDevice(const platform::Rect& design, UINT dpi);
platform::Rect toDesign(const platform::Rect& device, UINT dpi);

}  // namespace km::win32

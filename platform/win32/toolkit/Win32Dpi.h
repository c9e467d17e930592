#pragma once

#include <windows.h>

#include "platform/WindowTable.h"

namespace km::win32 {

// The program's window tables are laid out at 96 DPI; everything on screen is scaled from there.
inline constexpr UINT kDesignDpi = 96;

// The DPI of the monitor the window is on (per-monitor aware), or of the screen on systems
// that cannot tell per window.
UINT dpiForWindow(HWND window);

// The DPI of a monitor, as its own scaling setting gives it (GetDpiForMonitor, Windows 8.1 on),
// where a per-monitor aware program lays out windows on it; the system DPI where the system
// cannot tell per monitor. The system DPI is the primary monitor's at sign-in and stays so
// until the user signs in again, even when the monitor's scaling changes meanwhile.
UINT dpiForMonitor(HMONITOR monitor);

// A system metric (SM_CXICON, SM_CXSMICON...) as it is at `dpi`: GetSystemMetrics gives it at
// the system DPI only.
int systemMetricForDpi(int metric, UINT dpi);

// The primary monitor, where the program's windows open and the tables' screen lies.
HMONITOR primaryMonitor();

int toDevice(int designValue, UINT dpi);
int toDesign(int deviceValue, UINT dpi);
platform::Rect toDevice(const platform::Rect& design, UINT dpi);
platform::Rect toDesign(const platform::Rect& device, UINT dpi);

}  // namespace km::win32

#pragma once

#include "platform/Drawing.h"
#include "platform/WindowTable.h"

// The window tables are laid out at 96 DPI; a backend places units in device pixels at the DPI
// of the monitor its window is on. Rounding is to the nearest pixel, halves away from zero.
namespace km::platform {

inline constexpr int kDesignDpi = 96;

int toDevice(int designValue, int dpi);
int toDesign(int deviceValue, int dpi);
Rect toDevice(const Rect& design, int dpi);
Rect toDesign(const Rect& device, int dpi);
// Every shape, line width and text height at the scale; a line stays at least 1 pixel wide.
Drawing toDevice(const Drawing& design, int dpi);

}  // namespace km::platform

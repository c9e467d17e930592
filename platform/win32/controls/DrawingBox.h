#pragma once

#include <windows.h>

#include "platform/Drawing.h"

namespace km::win32 {

// The drawing box (kDrawingBoxClass of Messages.h): paints with GDI, through a bitmap of its
// size so that a new drawing never flickers, the shapes it was last given (in device pixels);
// its text is SimSun at each text's pixel height; WM_PRINTCLIENT paints it into the given device
// context. Registering again does nothing.
void registerDrawingBoxClass();
void drawingBoxSet(HWND box, const platform::Drawing& drawing);

}  // namespace km::win32

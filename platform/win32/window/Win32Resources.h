#pragma once

#include <windows.h>

#include <string_view>

namespace km::win32 {

// The pictures and the icon linked into the program (km_win32_resources), by the names that
// WindowSpec captions and icons use: pictures "tab", "picture1", "picture2"; icon "app".
// Names are matched without regard to case. The caller owns what it gets and frees it with
// DeleteObject / DestroyIcon; unknown names give nullptr.
HBITMAP loadPicture(std::string_view name);
HICON loadIcon(std::string_view name, int pixelSize);
HICON loadAppIcon(int pixelSize);

}  // namespace km::win32

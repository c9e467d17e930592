#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

namespace km::gtk {

// The pictures linked into the program, by the names that window tables use: "tab",
// "picture1", "picture2", and the program icon "app" (the files in resources/, which the Windows
// build links too). Names are matched without regard to case. The caller owns the reference it
// gets; unknown names give nullptr.
GdkPixbuf* loadPicture(std::string_view name);
// The program icon at a size of its own (the icon file holds several), scaled when it has none.
GdkPixbuf* loadAppIcon(int pixelSize);

}  // namespace km::gtk

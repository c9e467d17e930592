#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

namespace km::gtk {

// A picture as loaded: its pixels and how many of them make one unit of the window's layout
// (2 for a picture drawn at twice its size for a screen scaled by two).
struct Picture {
    GdkPixbuf* pixels = nullptr;  // the caller owns the reference; nullptr for unknown names
    int scale = 1;
};

// The pictures linked into the program, by the names that window tables use: "tab",
// "picture1", "picture2", and the program icon "app" (from the same drawings as the Windows
// resources). At a screen scale of two or more the one drawn at twice the size is given. Names
// are matched without regard to case.
Picture loadPicture(std::string_view name, int screenScale = 1);
// The program icon drawn at the smallest of its sizes that has at least pixelSize pixels (16,
// 32, 48, 64, 128, 256), shrunk to pixelSize where it has more.
GdkPixbuf* loadAppIcon(int pixelSize);
// The picture at width x height units, for a screen of the given scale: a surface of that many
// pixels per unit, which GTK draws without scaling it up again. The caller owns it.
cairo_surface_t* pictureSurface(const Picture& picture, int width, int height, int screenScale);

// The scale of the screen windows are shown on (GDK_SCALE, or what the desktop sets).
int screenScale();

}  // namespace km::gtk

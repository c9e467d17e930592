#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/WindowTable.h"

namespace km::gtk {

// The hypertext box: shows its text, written in the help text's markup (parsed by the same
// parser as on Windows), as 9-point SimSun in black on white, bold and coloured runs as marked,
// and links in blue that underline under the pointer and open in the system browser when
// clicked. Lines wrap at the box's width; it scrolls vertically when the text is taller.
// The returned widget is the scrolling frame; the text lives in the drawing area inside it.
GtkWidget* hypertextViewNew(std::string_view markup);

void hypertextViewSetMarkup(GtkWidget* view, std::string_view markup);
std::string hypertextViewMarkup(GtkWidget* view);

// What the box paints, for tests: the plain text of the laid-out lines joined by "\n", the link
// under a point of the drawing area (empty for none), and the colour, weight and underline of
// the character at a byte offset of that text.
std::string hypertextViewPlainText(GtkWidget* view);
std::string hypertextViewLinkAt(GtkWidget* view, int x, int y);
struct HypertextStyle {
    platform::Rgb colour;
    bool bold = false;
    bool underlined = false;
};
std::optional<HypertextStyle> hypertextViewStyleAt(GtkWidget* view, std::size_t byteOffset);
// Where a byte offset of the plain text is painted, in the drawing area's coordinates.
std::optional<platform::Rect> hypertextViewCharacterRect(GtkWidget* view, std::size_t byteOffset);
// The pointer moved to a point of the drawing area (what a motion event does).
void hypertextViewHover(GtkWidget* view, int x, int y);

}  // namespace km::gtk

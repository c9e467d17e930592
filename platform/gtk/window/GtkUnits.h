#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "platform/WindowTable.h"

namespace km::gtk {

// The widgets of one unit. `placed` is what its parent's layout holds, at the unit's rectangle:
// a box with a window of its own, so that units stack and clip as the tables say whatever kind
// they are. `control` is the GTK control inside it. `children` is the layout that holds the
// units whose parent this unit is (groups, and pictures with labels on them), null for the other
// kinds.
struct UnitWidgets {
    GtkWidget* placed = nullptr;
    GtkWidget* control = nullptr;
    GtkWidget* children = nullptr;
};

// Makes the widgets of a unit with its initial caption, state, range, position and status
// parts. `cssName` names the placed widget for the unit's CSS rule (font and colour).
UnitWidgets createUnitWidgets(const platform::UnitSpec& spec, const std::string& cssName);

void setUnitWidgetText(const UnitWidgets& unit, platform::UnitKind kind, std::string_view text);
std::string unitWidgetText(const UnitWidgets& unit, platform::UnitKind kind);

void setStatusPartText(const UnitWidgets& statusBar, int part, std::string_view text);
std::string statusPartText(const UnitWidgets& statusBar, int part);

bool isClickable(platform::UnitKind kind);

// Sets a label's text at the largest size and line spacing from `nominalPixels` down at which
// it fits `box` in the label's own font, as Pango lays it out (wrapped at the box's width where
// the label wraps). A word broken over two lines gets no hyphen: a Windows label adds none.
void fitLabelText(GtkWidget* label, const platform::Size& box, int nominalPixels, bool wrap);

}  // namespace km::gtk

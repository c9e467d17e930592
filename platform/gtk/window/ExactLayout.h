#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "platform/WindowTable.h"

namespace km::gtk {

// A container that gives each child exactly the rectangle it was put at, whatever size the
// child would ask for, and clips the children to its own area: it has a window of its own, so a
// pane placed at a negative offset shows only the part that lies inside. Children put first lie
// on top, as the window tables list their units from the top of the stacking order down.
GtkWidget* exactLayoutNew();

void exactLayoutPut(GtkWidget* layout, GtkWidget* child, const platform::Rect& rect);
void exactLayoutMove(GtkWidget* layout, GtkWidget* child, const platform::Rect& rect);
// The rectangle a child was put at; nothing for a widget that is not a child of the layout.
std::optional<platform::Rect> exactLayoutChildRect(GtkWidget* layout, GtkWidget* child);

// Puts the children in this stacking order, the first on top; children not listed keep their
// places beneath the listed ones.
void exactLayoutRestack(GtkWidget* layout, const std::vector<GtkWidget*>& topFirst);

bool isExactLayout(GtkWidget* widget);

}  // namespace km::gtk

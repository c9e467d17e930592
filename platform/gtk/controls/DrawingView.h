#pragma once

#include <gtk/gtk.h>

#include "platform/Drawing.h"

namespace km::gtk {

// The drawing box: a GtkDrawingArea that paints, with cairo, the shapes it was last given.
GtkWidget* drawingViewNew();
void drawingViewSet(GtkWidget* view, const platform::Drawing& drawing);

}  // namespace km::gtk

#pragma once

#include <gtk/gtk.h>

#include "platform/Types.h"

namespace km::gtk {

// The hotkey box: an entry-like box that, while it has the focus, takes the next key pressed as
// its value, the bare Windows key code whatever modifiers are held (the rules of
// platform/core/KeyCaps.h, shared with Windows), and shows its key-cap name. A modifier pressed
// and released with no other key in between is taken too, so that Shift, Ctrl or Alt alone can
// be a game key. The value is the stored Windows key code, so the settings files are the same
// bytes on both systems.
GtkWidget* hotkeyEntryNew();

void hotkeyEntrySetValue(GtkWidget* box, HotkeyValue value);
HotkeyValue hotkeyEntryValue(GtkWidget* box);

bool isHotkeyEntry(GtkWidget* widget);

}  // namespace km::gtk

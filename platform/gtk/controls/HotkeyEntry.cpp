#include "platform/gtk/controls/HotkeyEntry.h"

#include <string>

#include "platform/core/KeyCaps.h"
#include "platform/gtk/x11/KeysymTable.h"

namespace km::gtk {
namespace {

constexpr char kValueKey[] = "km-hotkey-value";
constexpr char kPendingModifierKey[] = "km-hotkey-pending-modifier";

HotkeyValue storedInt(GtkWidget* box, const char* key) {
    return static_cast<HotkeyValue>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), key)));
}
void storeInt(GtkWidget* box, const char* key, HotkeyValue value) {
    g_object_set_data(G_OBJECT(box), key, GINT_TO_POINTER(value));
}

// The punctuation keys are named by the character their key gives on a US layout.
std::string layoutKeyCap(HotkeyValue value) {
    const Keysym keysym = keysymForVirtualKey(value);
    const gunichar character = gdk_keyval_to_unicode(keysym);
    if (character <= ' ' || character == 0x7F) return keys::unnamedKeyCap(value);
    char utf8[8] = {};
    g_unichar_to_utf8(character, utf8);
    return utf8;
}

std::string keyCap(HotkeyValue value) {
    return keys::keyCapName(value).value_or(value == 0 ? std::string() : layoutKeyCap(value));
}

void take(GtkWidget* box, HotkeyValue value) {
    hotkeyEntrySetValue(box, value);
    storeInt(box, kPendingModifierKey, 0);
}

gboolean onKeyPress(GtkWidget* box, GdkEventKey* event, gpointer) {
    const HotkeyValue key = virtualKeyForKeysym(event->keyval);
    const bool altHeld = (event->state & GDK_MOD1_MASK) != 0;
    switch (keys::hotkeyBoxPress(key, altHeld)) {
        case keys::BoxPress::Clear:
            take(box, 0);
            return TRUE;
        case keys::BoxPress::Take:
            take(box, key);
            return TRUE;
        case keys::BoxPress::PassOn:
            storeInt(box, kPendingModifierKey, keys::isModifierKey(key) ? key : 0);
            return FALSE;
    }
    return FALSE;
}

// A modifier that went up with no other key pressed since it went down was the key meant.
gboolean onKeyRelease(GtkWidget* box, GdkEventKey* event, gpointer) {
    const HotkeyValue pending = storedInt(box, kPendingModifierKey);
    if (pending == 0 || virtualKeyForKeysym(event->keyval) != pending) return FALSE;
    take(box, pending);
    return TRUE;
}

void onFocusOut(GtkWidget* box) {
    storeInt(box, kPendingModifierKey, 0);
}

}  // namespace

GtkWidget* hotkeyEntryNew() {
    GtkWidget* box = gtk_entry_new();
    gtk_editable_set_editable(GTK_EDITABLE(box), FALSE);
    gtk_entry_set_has_frame(GTK_ENTRY(box), TRUE);
    gtk_entry_set_width_chars(GTK_ENTRY(box), 1);
    gtk_style_context_add_class(gtk_widget_get_style_context(box), "km-hotkey");
    storeInt(box, kValueKey, 0);
    g_signal_connect(box, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
    g_signal_connect(box, "key-release-event", G_CALLBACK(onKeyRelease), nullptr);
    g_signal_connect(box, "focus-out-event",
                     G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                         onFocusOut(widget);
                         return FALSE;
                     }),
                     nullptr);
    return box;
}

bool isHotkeyEntry(GtkWidget* widget) {
    return GTK_IS_ENTRY(widget) &&
           gtk_style_context_has_class(gtk_widget_get_style_context(widget), "km-hotkey");
}

void hotkeyEntrySetValue(GtkWidget* box, HotkeyValue value) {
    if (!isHotkeyEntry(box)) return;
    storeInt(box, kValueKey, value);
    const std::string cap = keyCap(value);
    gtk_entry_set_text(GTK_ENTRY(box), cap.c_str());
    gtk_editable_set_position(GTK_EDITABLE(box), -1);
}

HotkeyValue hotkeyEntryValue(GtkWidget* box) {
    return isHotkeyEntry(box) ? storedInt(box, kValueKey) : 0;
}

}  // namespace km::gtk

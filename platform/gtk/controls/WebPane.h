#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/Window.h"

namespace km::gtk {

// The browser pane: a WebKitGTK view that loads its address when it is set. Pages that open a
// new window (target=_blank links, window.open) are sent to the system browser instead, when the
// address is a web or mail address, and never open a window of ours. Script dialogs (alert,
// confirm, prompt) are dismissed silently and script errors stay in the page. Keys reach the
// page while the view has the focus.
GtkWidget* webPaneNew(std::string_view address);

void webPaneNavigate(GtkWidget* pane, std::string_view address);

// Hears whether a text field of the pane's page has the keyboard focus: an input one types text
// into, a textarea or an element being edited, in the top page or any of its frames, while the
// pane itself has the keyboard focus of an active window. Called on changes only.
void webPaneOnTextFieldFocus(GtkWidget* pane, std::function<void(bool focused)> changed);
// A page that cannot be loaded is replaced by a short page of ours that says so, in the part of
// the pane that this tells (relative to the pane; the whole pane when it is not told).
void webPaneOnShownPart(GtkWidget* pane, std::function<platform::Rect()> shownPart);
// Hears every keydown and keyup of the pane's page and its frames, before the page's own
// handlers, with the key's code and its time: the page's own time on CLOCK_MONOTONIC (each
// frame's clock mapped onto it once, as the frame starts), or the moment the message arrived
// where the frame has no clock.
void webPaneOnKey(GtkWidget* pane, std::function<void(const platform::PageKey&)> heard);
// What the pane last heard from its page and its own focus.
bool webPaneTextFieldFocused(GtkWidget* pane);
// The address last set, as given (also while the page is still loading, or failed to load).
std::string webPaneAddress(GtkWidget* pane);

}  // namespace km::gtk

#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace km::gtk {

// Where the browser engine keeps what pages store (cookies, local storage, its cache): set once
// at the program's start, before the first browser pane. Until it is set the engine keeps
// nothing on disk.
void storeWebPagesIn(std::string dataFolder, std::string cacheFolder);

// A new view for a browser pane. All of a program's views share one engine context with the
// storage above and, while another view lives, its web process (a view made with the living one
// as its related view), so that a window of three panes runs one web process, not three.
GtkWidget* newSharedWebView(WebKitUserContentManager* manager);

}  // namespace km::gtk

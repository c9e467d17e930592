#pragma once

#include <windows.h>

namespace km::win32 {

// The browser pane (kBrowserPaneClass of Messages.h): the system's WebBrowser control embedded
// in a child window. Its window text is the address; setting it navigates there. Pages that open
// a new window are sent to the system browser instead, and script errors stay silent. Where the
// control cannot be created the pane stays a blank window and keeps its address. Registering
// again does nothing.
void registerBrowserPaneClass();

// Whether a browser pane holds a live browser control (false where none could be created).
bool browserPaneHasBrowser(HWND pane);

}  // namespace km::win32

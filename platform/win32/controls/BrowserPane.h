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

// Offers a key message meant for a browser pane, or for a window inside one, to the pane's
// browser control, which needs to see Tab, Enter, Delete, arrows and the editing shortcuts
// before they are dispatched. True: the control took it, and it must not be dispatched.
// False for any other message, and for panes without a live control. Message loops call this
// after their own accelerators, which thus keep precedence.
bool translateBrowserKey(MSG& message);

}  // namespace km::win32

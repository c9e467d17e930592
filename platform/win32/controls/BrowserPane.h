#pragma once

#include <windows.h>
#include <unknwn.h>

namespace km::win32 {

// The browser pane (kBrowserPaneClass of Messages.h): the system's WebBrowser control embedded
// in a child window. Its window text is the address; setting it navigates there. Pages that open
// a new window are sent to the system browser instead, and script errors stay silent. Where the
// control cannot be created the pane stays a blank window and keeps its address. Registering
// again does nothing.
void registerBrowserPaneClass();

// The zoom, in percent, for a pane on a screen of `dpi`: the pane is laid out in device pixels
// from the tables' 96-DPI pixels, and its page is zoomed by the same factor, so that the same
// part of the page fills it at every scaling (150 at 144 DPI).
int browserZoomForDpi(UINT dpi);

// The zoom a pane asks of its page (0 for a window that is no pane). It asks at its DPI when
// it is made, whenever a page has loaded, and when its DPI changes.
int browserZoomOfPane(HWND pane);

// The pane's site as its browser control sees it (client site, host of the documents' user
// interface, receiver of the control's events), as a new reference; nullptr for a window that
// is no pane. Tests speak to it as the control would.
IUnknown* browserPaneSite(HWND pane);

// Whether a browser pane holds a live browser control (false where none could be created).
bool browserPaneHasBrowser(HWND pane);

// Offers a key message meant for a browser pane, or for a window inside one, to the pane's
// browser control, which needs to see Tab, Enter, Delete, arrows and the editing shortcuts
// before they are dispatched. True: the control took it, and it must not be dispatched.
// False for any other message, and for panes without a live control. Message loops call this
// after their own accelerators, which thus keep precedence.
bool translateBrowserKey(MSG& message);

}  // namespace km::win32

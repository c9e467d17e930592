#pragma once

#include <windows.h>

namespace km::win32 {

// Sent by the window builder's tray icon to the main window: lParam is the mouse message.
inline constexpr UINT kTrayMessage = WM_APP + 2;
// Posted by a window of the tables to itself: it goes back where the program put it.
inline constexpr UINT kRestoreProgramsPlace = WM_APP + 5;

// Custom controls (HotkeyBox.cpp, HypertextBox.cpp, BrowserPane.cpp) register these classes.
inline constexpr wchar_t kHotkeyBoxClass[] = L"KeymapperHotkeyBox";
inline constexpr wchar_t kHypertextBoxClass[] = L"KeymapperHypertextBox";
inline constexpr wchar_t kBrowserPaneClass[] = L"KeymapperBrowserPane";
inline constexpr wchar_t kDrawingBoxClass[] = L"KeymapperDrawingBox";

// Hotkey box: set the value (wParam = HotkeyValue), read it (returns it). The box sends its
// parent WM_COMMAND with EN_CHANGE when the user changes the value.
inline constexpr UINT kHotkeyBoxSetValue = WM_USER + 1;
inline constexpr UINT kHotkeyBoxGetValue = WM_USER + 2;

// Browser pane: WM_SETTEXT with the address navigates to it. The pane sends itself
// kBrowserTextFieldFocus (wParam 1 or 0) when a text field of its page takes or loses the
// keyboard focus; the window builder turns it into Event::TextFieldFocus of the pane.
inline constexpr UINT kBrowserTextFieldFocus = WM_APP + 3;
// Posted to a browser pane when the window's focus or activation changed: it looks again
// whether it holds the keyboard focus, and sends kBrowserTextFieldFocus if that changes things.
inline constexpr UINT kBrowserCheckFocus = WM_APP + 4;
// Sent by a browser pane to itself for every keydown (lParam 1) and keyup (lParam 0) that its
// page or a frame of it receives, wParam the key's code; the window builder turns it into the
// pane's page key, timed as it arrives. Tests send it as a page would.
inline constexpr UINT kBrowserPageKey = WM_APP + 5;
// Hypertext box: WM_SETTEXT with the marked-up text shows it.

}  // namespace km::win32

#pragma once

namespace km::gtk {

// Each press of a hotkey activates our grab of the keyboard for a moment, and the X server tells
// the focused window (the game pane, in our own process) that it lost the focus to the grab and
// got it back. GDK passes that on, so the game page would see blur and focus around every
// remapped key, and a game that pauses or lets go of held keys on blur would do so at each
// press. Focus changes that only a keyboard grab caused are dropped before GDK sees them, for
// every window of the process. Call once, after gtk_init.
void ignoreFocusChangesOfKeyboardGrabs();
// Lets them through again.
void stopIgnoringFocusChangesOfKeyboardGrabs();

}  // namespace km::gtk

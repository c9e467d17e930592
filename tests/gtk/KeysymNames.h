#pragma once

#include "platform/gtk/x11/KeysymTable.h"

namespace km::gtk::test {

// Xlib's keysym for its name, kNoKeysym for an unknown name. Kept apart from the test files
// because Xlib's macros (None, Bool, Status) break the test framework's headers.
Keysym keysymNamed(const char* name);

}  // namespace km::gtk::test

#include "tests/gtk/KeysymNames.h"

#include <X11/Xlib.h>

namespace km::gtk::test {

Keysym keysymNamed(const char* name) {
    const KeySym keysym = XStringToKeysym(name);
    return keysym == NoSymbol ? kNoKeysym : static_cast<Keysym>(keysym);
}

}  // namespace km::gtk::test

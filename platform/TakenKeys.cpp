#include "platform/TakenKeys.h"

namespace km::platform {

void TakenKeys::keyDown(HotkeyValue key, bool taken) {
    if (!namesKey(key)) return;
    taken_.set(static_cast<std::size_t>(key), taken);
}

bool TakenKeys::takeKeyUp(HotkeyValue key) {
    if (!namesKey(key)) return false;
    const bool taken = taken_.test(static_cast<std::size_t>(key));
    taken_.reset(static_cast<std::size_t>(key));
    return taken;
}

}  // namespace km::platform

#include "platform/core/TakenKeys.h"

namespace km::platform {

void TakenKeys::keyDown(HotkeyValue key, bool taken) {
    if (!namesKey(key)) return;
    const auto bit = static_cast<std::size_t>(key);
    taken_.set(bit, taken && (!down_.test(bit) || taken_.test(bit)));
    down_.set(bit);
}

bool TakenKeys::takeKeyUp(HotkeyValue key) {
    if (!namesKey(key)) return false;
    const auto bit = static_cast<std::size_t>(key);
    const bool taken = taken_.test(bit);
    down_.reset(bit);
    taken_.reset(bit);
    return taken;
}

}  // namespace km::platform

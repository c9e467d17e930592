#include "engine/RemapTables.h"

#include <algorithm>

namespace km::engine {

HotkeyValue RemapTables::gameKey(int slot) const {
    const auto* found = std::find(kGameKeySlots.begin(), kGameKeySlots.end(), slot);
    if (found == kGameKeySlots.end()) return 0;
    return gameKeys[static_cast<std::size_t>(found - kGameKeySlots.begin())];
}

}  // namespace km::engine

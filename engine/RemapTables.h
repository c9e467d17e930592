#pragma once

#include <array>

#include "platform/Types.h"

namespace km::engine {

// The fourteen trigger slots, in the order of reading, registration, release and matching.
inline constexpr std::array<int, 14> kTriggerSlots = {1,  2, 3, 6,  7,  8,  9,
                                                      10, 5, 4, 11, 15, 26, 25};

// The twelve game-key slots, in the order they are read.
inline constexpr std::array<int, 12> kGameKeySlots = {12, 13, 14, 16, 17, 18,
                                                      24, 23, 22, 19, 20, 21};

struct TriggerEntry {
    HotkeyValue key = 0;
    HotkeyId id = kNoHotkeyId;
};

// What the last start of remap mode read and registered. Zero-filled until the first start.
struct RemapTables {
    std::array<TriggerEntry, kTriggerSlots.size()> triggers{};
    std::array<HotkeyValue, kGameKeySlots.size()> gameKeys{};

    HotkeyValue gameKey(int slot) const;
};

}  // namespace km::engine

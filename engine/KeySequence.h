#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "platform/Types.h"

namespace km::engine {

// One synthesis request (a tap of one key or a chord of two or three) and the pause after it.
struct KeyStep {
    std::array<HotkeyValue, 3> keys{};
    std::size_t keyCount = 1;
    std::chrono::milliseconds waitAfter{0};

    std::span<const HotkeyValue> request() const { return {keys.data(), keyCount}; }

    static KeyStep tap(HotkeyValue key, std::chrono::milliseconds wait = {}) {
        return {{key, 0, 0}, 1, wait};
    }
    static KeyStep chord(HotkeyValue a, HotkeyValue b, std::chrono::milliseconds wait = {}) {
        return {{a, b, 0}, 2, wait};
    }
    static KeyStep chord(HotkeyValue a, HotkeyValue b, HotkeyValue c,
                         std::chrono::milliseconds wait = {}) {
        return {{a, b, c}, 3, wait};
    }
    friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

// Yields the steps of one running sequence, one at a time, so that a step can take its values
// at the moment it is sent (key enhancement reads its boxes then).
class StepSource {
  public:
    virtual ~StepSource() = default;
    virtual std::optional<KeyStep> next() = 0;
};

}  // namespace km::engine

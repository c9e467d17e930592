#include "platform/core/ModifierRules.h"

#include "platform/core/KeyCodes.h"

namespace km::platform {

ModifierSet modifierOf(HotkeyValue key) {
    switch (key) {
        case keys::kShift:
        case keys::kLeftShift:
        case keys::kRightShift:
            return kModShift;
        case keys::kControl:
        case keys::kLeftControl:
        case keys::kRightControl:
            return kModControl;
        case keys::kAlt:
        case keys::kLeftAlt:
        case keys::kRightAlt:
            return kModAlt;
        case keys::kLeftWin:
        case keys::kRightWin:
            return kModWin;
        default:
            return kNoModifiers;
    }
}

bool sameKey(HotkeyValue registered, HotkeyValue pressed) {
    if (registered == pressed) return namesKey(registered);
    switch (registered) {
        case keys::kShift:
        case keys::kControl:
        case keys::kAlt:
            return modifierOf(pressed) == modifierOf(registered);
        default:
            return false;
    }
}

bool keysOverlap(HotkeyValue a, HotkeyValue b) {
    return sameKey(a, b) || sameKey(b, a);
}

ModifierSet modifiersBesides(HotkeyValue pressed, ModifierSet held) {
    return held & ~modifierOf(pressed);
}

}  // namespace km::platform

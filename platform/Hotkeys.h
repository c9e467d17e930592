#pragma once

#include "platform/Types.h"
#include "platform/core/ModifierRules.h"

namespace km::platform {

// System-wide hotkeys.
//
// Contract every backend keeps:
//  - registerHotkey returns an identifier > 0 when the key was registered, and kNoHotkeyId
//    when nothing was registered: key 0, or a key that this or another program holds already.
//  - Each later physical press of a registered key is reported to the backend's input thread
//    for `receiver`, carrying the registration's identifier (see InputThread). Nothing else is.
//  - Input made by KeySynthesizer is never reported as a press of this program, and it
//    reaches the focused window even while its key is registered. A trigger key that the game
//    also uses ("attack" bound to C, which sends C) therefore delivers exactly one C and
//    cannot feed back into itself.
//  - unregisterHotkey with an identifier that is not registered (0, stale, another owner's)
//    does nothing.
class HotkeyService {
  public:
    virtual ~HotkeyService() = default;
    virtual HotkeyId registerHotkey(NativeHandle owner, NativeHandle receiver,
                                    ModifierSet modifiers, HotkeyValue key) = 0;
    virtual void unregisterHotkey(NativeHandle owner, HotkeyId id) = 0;
};

}  // namespace km::platform

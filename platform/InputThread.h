#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Hotkeys.h"
#include "platform/KeySynthesis.h"
#include "platform/Scheduler.h"
#include "platform/Types.h"

namespace km::platform {

// The remap path: system-wide hotkeys whose presses are answered on an input thread of their
// own, which runs nothing else (the keyboard hook or key grab, the translation of a press into
// its steps, and the key player with its timer). The user-interface thread may be busy for
// seconds (a page script, a modal loop, a flushed save): a press is still answered at once,
// and the operating system never sees a slow hook.
//
// Threads, and who may call what:
//  - The user-interface thread (the one that created the InputThread) calls attach,
//    registerHotkey, unregisterHotkey, post and detach, and destroys the InputThread.
//    registerHotkey, unregisterHotkey and detach return once the input thread has carried them
//    out; post returns at once. The user-interface thread may wait for the input thread; the
//    input thread never waits for the user-interface thread.
//  - The input thread runs PressHandler::onPress, the tasks given to post, the tasks scheduled
//    on services().scheduler, and every call of services().keys. Code running there touches
//    nothing of the user-interface thread (no window, no box, no file).
//  - Requests of the user-interface thread are carried out in the order they were made: a
//    task posted before registerHotkey has run when the first press of that key arrives. A
//    task posted after it may not have: a handler that learns its identifiers from such a
//    task keeps the presses it cannot place yet and answers them when the task has run.
//
// What is copied when: a handler is built on the user-interface thread and moved to the input
// thread by attach; from then on only the input thread touches it. Data reaches it only by
// value, captured in a task given to post (a fresh copy of the remap tables when remap mode
// starts, a fresh copy of the macros when they change), so the two threads share nothing.
//
// Presses, as every backend keeps them:
//  - A key-down of a registered key, held with exactly the registration's modifiers besides
//    itself, is taken: it reaches no window, and onPress(id) of the handler that registered it
//    runs on the input thread. This holds for key-downs of the keyboard and for input that
//    other programs synthesise (on-screen keyboards, gamepad tools, remote desktops); an
//    auto-repeated key-down is a press again.
//  - Before a key-down of a registered key is taken, passes(id) of its handler is asked, on the
//    input thread; when it says yes, the key-down reaches the focused window as if the key
//    were not registered, and raises no press. This is how a handler steps aside while the
//    player types text (passes reads a flag that the user-interface thread sets; it must
//    answer at once and touch nothing else).
//  - A key-up is taken exactly when the key-down that it ends was taken; after a key-down that
//    passed (a repeat while Shift was held, a key-down the handler let pass), the key-up passes
//    too, so no window keeps a key held down, whatever passes would answer by then.
//  - Input made by services().keys is never taken and raises no press, of this program or of
//    another copy of it, and it reaches the focused window even while its key is registered. A
//    trigger key that the game also uses ("attack" bound to C, which sends C) therefore
//    delivers exactly one C and cannot feed back into itself.
//
// Registrations:
//  - registerHotkey returns an identifier > 0, unique for the run, when the key was
//    registered, and kNoHotkeyId when nothing was registered: a value that names no key
//    (outside 1-254, 0 above all), or a key that this or another program holds already. The
//    system registration is held for as long as the key is registered, so another program, or
//    a second copy of this one, cannot take the key meanwhile.
//  - After unregisterHotkey returns, no press with that identifier reaches the handler.
//    Unregistering an identifier that the handler does not hold (0, stale, another handler's)
//    does nothing.
//
// Ends:
//  - detach unregisters every key of the handler and destroys the handler on the input
//    thread. Its destructor cancels what it scheduled (SequencePlayer's does), so after detach
//    returns no step of it is sent any more: this is how every exit path keeps the remaining
//    keys of a sequence from reaching the window that gets the focus next.
//  - Destroying the InputThread detaches whatever is still attached.
class PressHandler {
  public:
    virtual ~PressHandler() = default;
    virtual void onPress(HotkeyId id) = 0;
    // Whether this key-down of the handler's key goes to the focused window instead.
    virtual bool passes(HotkeyId) const { return false; }
};

using HandlerId = std::uint32_t;
inline constexpr HandlerId kNoHandler = 0;

// What code on the input thread uses to act; both may be called on the input thread only.
struct InputServices {
    KeySynthesizer& keys;
    Scheduler& scheduler;  // its tasks run on the input thread, on a monotonic clock
};

class InputThread {
  public:
    virtual ~InputThread() = default;

    // The objects may be handed to a handler anywhere; they are called on the input thread only.
    virtual InputServices services() = 0;

    virtual HandlerId attach(std::unique_ptr<PressHandler> handler) = 0;
    virtual HotkeyId registerHotkey(HandlerId handler, ModifierSet modifiers, HotkeyValue key) = 0;
    virtual void unregisterHotkey(HandlerId handler, HotkeyId id) = 0;
    virtual void post(std::function<void()> task) = 0;
    virtual void detach(HandlerId handler) = 0;
};

}  // namespace km::platform

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/KeySynthesis.h"
#include "platform/Scheduler.h"
#include "platform/Types.h"
#include "platform/core/ModifierRules.h"

namespace km::platform {

// The remap path: system-wide hotkeys whose presses are answered on an input thread of their
// own, which runs nothing else (the keyboard hook or key grab, the translation of a press into
// its steps, and the key player with its timer). The user-interface thread may be busy for
// seconds (a page script, a modal loop, a flushed save): a press is still answered at once,
// and the operating system never sees a slow hook.
//
// Threads, and who may call what:
//  - The user-interface thread (the one that created the InputThread) calls attach, install,
//    uninstall, post and detach, and destroys the InputThread. attach, install, uninstall and
//    detach return once the input thread has carried them out; post returns at once. The
//    user-interface thread may wait for the input thread; the input thread never waits for
//    the user-interface thread.
//  - The input thread runs PressHandler::onPress and passes, the installers given to install,
//    the tasks given to post, the tasks scheduled on services().scheduler, and every call of
//    services().keys. Code running there touches nothing of the user-interface thread (no
//    window, no box, no file).
//  - Requests of the user-interface thread are carried out in the order they were made.
//
// What is copied when: a handler is built on the user-interface thread and moved to the input
// thread by attach; from then on only the input thread touches it. Data reaches it only by
// value: the payload that install hands over with the keys it belongs to (the remap tables,
// the macros), and what a task given to post captures. The two threads share nothing else.
//
// Presses, as every backend keeps them (the rules live once, in core/InputThreadCore):
//  - A key-down of a registered key, held with no modifier besides itself (a generic Shift,
//    Ctrl or Alt registration matches either side), is taken: it reaches no window, and
//    onPress(id) of the handler that registered it runs on the input thread. This holds for
//    key-downs of the keyboard and for input that other programs synthesise (on-screen
//    keyboards, gamepad tools, remote desktops); an auto-repeated key-down is a press again.
//  - Before a key-down of a registered key is taken, passes(id) of its handler is asked, on the
//    input thread; when it says yes, the key-down reaches the focused window as if the key
//    were not registered, and raises no press. This is how a handler steps aside while the
//    player types text (passes reads a flag that the user-interface thread sets; it must
//    answer at once and touch nothing else).
//  - A key-up is taken exactly when the key-down that it ends was taken; after a key-down that
//    passed (a repeat while Shift was held, a key-down the handler let pass), the key-up passes
//    too, so no window keeps a key held down, whatever passes would answer by then.
//  - A handler may count only while a window of this program is in front
//    (onlyWhileOurWindowIsInFront, read like passes): a key-down of its key taken while another
//    program's window is the foreground window passes to it as if the key were not registered,
//    with no press; once a window of ours is in front again, the next key-down is a press
//    again, with no key needed in between. When another program's window comes to the front,
//    onForegroundLost() of each such handler runs on the input thread, so that the steps it
//    still has to send are cancelled and none reaches that window.
//  - Input made by services().keys is never taken and raises no press, and it reaches the
//    focused window even while its key is registered. A trigger key that the game also uses
//    ("attack" bound to C, which sends C) therefore delivers exactly one C and cannot feed
//    back into itself.
//
// Registrations:
//  - install registers each key for the handler and returns, in the order of the keys, an
//    identifier > 0, unique for the run, for each key that was registered, and kNoHotkeyId
//    for one that was not: a value that names no key (outside 1-254, 0 above all), a key that
//    an earlier registration of this thread holds, or a key that another program holds. The
//    system registration is held for as long as the key is registered, so another program, or
//    a second copy of this one, cannot take the key meanwhile.
//  - In the same task on the input thread, before any press of those keys can reach the
//    handler, install runs its installer with the handler and the identifiers: the payload
//    arrives with its keys, so a press right after install is answered from it.
//  - After uninstall returns, no press with those identifiers reaches the handler.
//    Identifiers that the handler does not hold (0, stale, another handler's) are ignored.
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
    // Whether the handler's keys count only while a window of this program is in front.
    virtual bool onlyWhileOurWindowIsInFront() const { return false; }
    // Another program's window came to the front while the handler counts only in ours.
    virtual void onForegroundLost() {}
};

using HandlerId = std::uint32_t;
inline constexpr HandlerId kNoHandler = 0;

// What code on the input thread uses to act; both may be called on the input thread only.
struct InputServices {
    KeySynthesizer& keys;
    Scheduler& scheduler;  // its tasks run on the input thread, on a monotonic clock
};

// Runs on the input thread with the handler that install was given and the identifiers of its
// keys, in the order of the keys.
using Installer = std::function<void(PressHandler&, std::span<const HotkeyId>)>;
// Runs on the input thread with the handler, if it is still attached.
using HandlerTask = std::function<void(PressHandler&)>;

class InputThread {
  public:
    virtual ~InputThread() = default;

    // The objects may be handed to a handler anywhere; they are called on the input thread only.
    virtual InputServices services() = 0;

    virtual HandlerId attach(std::unique_ptr<PressHandler> handler) = 0;
    virtual std::vector<HotkeyId> install(HandlerId handler, std::span<const HotkeyValue> keys,
                                          Installer installer) = 0;
    virtual void uninstall(HandlerId handler, std::span<const HotkeyId> ids) = 0;
    virtual void post(HandlerId handler, HandlerTask task) = 0;
    virtual void detach(HandlerId handler) = 0;
};

}  // namespace km::platform

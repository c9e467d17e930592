#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/InputThread.h"
#include "platform/core/TakenKeys.h"
#include "platform/core/WakeAhead.h"

namespace km::platform {

// What the system did with a request to send keys.
struct SentKeys {
    bool allSent = true;  // every key that names one went out
    // Whether the key-ups of this request will come back through keyEvent as our own; when not
    // (the system inserted fewer events than asked, or the backend never sees its own keys),
    // what was lent for the request is taken back at once.
    bool keyUpsComeBack = false;
};

// How a backend's system hotkeys treat keys that are not taken.
struct LendingRules {
    // The system's registration swallows a passing key-down of its key (Windows' hotkeys do; a
    // passive X grab that the thread answers itself does not), so the registration is lent to
    // the system until the key's key-up has passed.
    bool lendWhilePassing = false;
};

// When a key-down that the thread takes is answered.
enum class PressTiming {
    // In keyDown, while the system waits for the verdict.
    InTheEvent,
    // After the backend has given the system its verdict: keyDown notes the press, and the
    // backend calls runTakenPresses() once the system has its answer. For a system that runs
    // every other program's hooks inside our sends (Windows), so that they are not spent out of
    // the time it gives our hook.
    AfterTheEvent,
};

// The portable half of every input thread: the handler table, identifiers, the registration
// table with its owners and lent keys, the pairing of key-downs and key-ups, the modifier
// rules, the lending of registered keys around our own sends, and the queue of requests from
// the user-interface thread. A backend derives from it and implements only what the system
// forces on it (the hooks below); it reports the system's events through the "reports" calls,
// on the input thread.
class InputThreadCore : public InputThread {
  public:
    InputThreadCore(const InputThreadCore&) = delete;
    InputThreadCore& operator=(const InputThreadCore&) = delete;

    InputServices services() final { return {keys_, scheduler()}; }
    HandlerId attach(std::unique_ptr<PressHandler> handler) final;
    std::vector<HotkeyId> install(HandlerId handler, std::span<const HotkeyValue> keys,
                                  Installer installer) override;
    void uninstall(HandlerId handler, std::span<const HotkeyId> ids) override;
    void post(HandlerId handler, HandlerTask task) final;
    void detach(HandlerId handler) final;

    // Runs `task` on the input thread, in order with the requests; returns at once.
    void post(std::function<void()> task);
    // Runs `task` on the input thread and returns when it has run (at once on it).
    void call(const std::function<void()>& task);

  protected:
    enum class Verdict { Pass, Take };

    explicit InputThreadCore(LendingRules rules, PressTiming timing = PressTiming::InTheEvent);
    // A backend calls this from its own destructor, before its system resources go: every
    // handler is detached and every key given back, on the input thread.
    void shutDown();

    // --- What every backend implements -------------------------------------------------------
    // Holds the key for this program with the system, so that no other program takes it
    // meanwhile; false when another program (or copy) holds it. Called on the input thread,
    // for a new registration and to take back a lent one.
    virtual bool holdKey(HotkeyId id, ModifierSet modifiers, HotkeyValue key) = 0;
    // Gives the key of a registration back to the system: for good, or lent for a while.
    virtual void releaseKey(HotkeyId id) = 0;
    // Sends keys as KeySynthesizer describes, marked as ours. Lent keys are released already.
    virtual SentKeys sendToSystem(std::span<const HotkeyValue> keys) = 0;
    // Sends a key-down of `key` alone, marked as ours: a key-down the system swallowed for one of
    // our registrations goes on to the focused window this way, its key-up being the user's own.
    // Only backends that report systemHotkey are asked.
    virtual void passOnKeyDown(HotkeyValue /*key*/) {}
    // Makes the input thread call runRequests() soon. From any thread.
    virtual void wake() = 0;
    virtual bool onInputThread() const = 0;
    // Whether the thread is up; requests made while it is not are dropped (a failed start).
    virtual bool running() const { return true; }
    virtual Scheduler& scheduler() = 0;
    // Whether a window of this program is the foreground window now. Asked at a key-down of a
    // key whose handler counts only in our windows, inside the hook or the grab: it answers from
    // what the backend keeps up to date, or from one cheap question to the system.
    virtual bool ourWindowInFront() const { return true; }
    // The last registration has been given back for good (none is left, lent or held): what a
    // backend holds for the program's keys as a whole may go now, before the request returns.
    virtual void heldNoKeys() {}

    // --- Reports of a backend, on the input thread ------------------------------------------
    // A key event of the keyboard or of another program; `held` is every modifier down at that
    // moment (the pressed key's own may be in it). Take: the system must not pass the event on.
    // A key-down that is taken has been answered (onPress) when this returns, or, with
    // PressTiming::AfterTheEvent, is answered by the next runTakenPresses(); `pressed`, when
    // given, is set to the identifier it was taken for.
    Verdict keyDown(HotkeyValue key, ModifierSet held, HotkeyId* pressed = nullptr);
    // Answers the presses keyDown took since the last call, in order (PressTiming::AfterTheEvent);
    // one whose key was uninstalled meanwhile is dropped.
    void runTakenPresses();
    Verdict keyUp(HotkeyValue key);
    // A key-down with our mark reached the system: ours, or another copy's, since every copy
    // marks its keys alike. Where the system's own hold on a key would swallow it (Windows'
    // hotkeys), a registration of its key is lent until the key-up.
    void ownKeyDown(HotkeyValue key);
    // Our own key-up of `key` reached the system: what was lent for it is taken back.
    void ownKeyUp(HotkeyValue key);
    // The system's own hotkey fired for a registration whose press the backend did not see
    // (a keyboard hook the system removed), and swallowed the key-down. Nothing when the key is
    // lent; else a key-down like any other: a press, or, when its handler lets it pass, lent and
    // passed on to the focused window (passOnKeyDown), so that the window gets the key-down
    // before the user's key-up.
    void systemHotkey(HotkeyId id);
    // The foreground window changed: `ours` tells whether it is a window of this program. A
    // report that changes nothing is ignored, so a backend may report every event it gets.
    void foregroundChanged(bool ours);
    // The backend is about to run the steps that are due: when a handler counts only in our
    // windows, the foreground is asked first, so that a step never goes out to another program
    // whose coming to the front the backend has not heard of yet.
    void beforeDueSteps();
    // Runs the requests posted so far, in order.
    void runRequests();
    // The input thread has stopped for good (its loop ended, or its connection to the system
    // went away): requests made from now on are dropped, and a caller waiting for one returns,
    // so that no way out of the program can wait for a thread that is gone.
    void inputThreadEnded();

    // Whether a key-down of `key` could be taken with some set of modifiers held: a
    // registration names it. A backend for which asking the system what is held costs time asks
    // only then, and reports any other key-down with no modifiers.
    bool couldBePress(HotkeyValue key) const;
    bool holdsRegistrations() const { return !registrations_.empty(); }
    std::size_t attachedHandlerCount() const { return handlers_.size(); }

  private:
    struct KeyRegistration {
        HandlerId handler = kNoHandler;
        ModifierSet modifiers = kNoModifiers;
        HotkeyValue key = 0;
        bool lent = false;  // given back to the system while a key of its value goes through
    };

    // The synthesiser handed to the handlers: lends the registered keys of a request first.
    class LendingKeys final : public KeySynthesizer {
      public:
        explicit LendingKeys(InputThreadCore& owner) : owner_(owner) {}
        bool sendKeys(std::span<const HotkeyValue> keys) override { return owner_.send(keys); }

      private:
        InputThreadCore& owner_;
    };

    bool send(std::span<const HotkeyValue> keys);
    HotkeyId doRegister(HandlerId handler, HotkeyValue key);
    void doUnregister(HandlerId handler, HotkeyId id);
    void doDetach(HandlerId handler);
    const KeyRegistration* matchingRegistration(HotkeyValue key, ModifierSet held,
                                                HotkeyId* id) const;
    PressHandler* handlerOf(const KeyRegistration& registration) const;
    void lend(HotkeyId id, KeyRegistration& registration);
    void takeBackLent(HotkeyValue key);
    bool stepsAsideNow(const KeyRegistration& registration) const;

    const LendingRules rules_;
    const PressTiming timing_;
    LendingKeys keys_{*this};

    std::mutex requestsMutex_;
    std::condition_variable requestDone_;
    std::deque<std::function<void()>> requests_;
    bool ended_ = false;  // guarded by requestsMutex_

    // Touched on the input thread only.
    std::map<HandlerId, std::unique_ptr<PressHandler>> handlers_;
    std::map<HotkeyId, KeyRegistration> registrations_;
    TakenKeys takenDowns_;
    std::deque<HotkeyId> takenPresses_;  // to answer after the event (PressTiming::AfterTheEvent)
    HandlerId lastHandler_ = kNoHandler;
    bool ourWindowInFront_ = true;  // as last asked or reported
};

}  // namespace km::platform

#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/TypingPause.h"
#include "platform/InputThread.h"

namespace km::engine {

// The flags through which the user-interface thread tells the input thread how the trigger
// keys behave; none: never.
struct PressOptions {
    // Set: the trigger keys reach the focused window unchanged (the player is typing).
    SharedPauseFlag pause = nullptr;
    // Set: they count only while a window of this program is in front.
    SharedPauseFlag onlyInOurWindows = nullptr;
};

// The input thread's side of a user of hotkeys: its presses, stepping aside while the pause
// flag is set, and counting only in our windows while that flag is set.
class PausablePresses : public platform::PressHandler {
  public:
    explicit PausablePresses(PressOptions options) : options_(std::move(options)) {}
    bool passes(HotkeyId) const override { return isSet(options_.pause); }
    bool onlyWhileOurWindowIsInFront() const override { return isSet(options_.onlyInOurWindows); }

  private:
    static bool isSet(const SharedPauseFlag& flag) { return flag && flag->isSet(); }
    const PressOptions options_;
};

// The user-interface thread's side: one handler attached for the holder's life, its keys held
// in one hand-over with the payload they need, released, and an end after which nothing of the
// handler plays. `Presses` is the handler's type; tasks and installers get it by reference, on
// the input thread.
template <class Presses>
class HotkeyHolder {
  public:
    HotkeyHolder(platform::InputThread& input, std::unique_ptr<Presses> presses)
        : input_(input), handler_(input.attach(std::move(presses))) {}
    ~HotkeyHolder() { end(); }
    HotkeyHolder(const HotkeyHolder&) = delete;
    HotkeyHolder& operator=(const HotkeyHolder&) = delete;

    // Releases what is held, then holds `keys`; `install(presses, ids)` runs on the input
    // thread before any press of them can arrive. Returns the identifiers, in key order
    // (kNoHotkeyId for a key that was not held).
    template <class Install>
    const std::vector<HotkeyId>& hold(std::span<const HotkeyValue> keys, Install install) {
        release();
        held_.assign(keys.size(), kNoHotkeyId);
        if (ended()) return held_;
        held_ = input_.install(handler_, keys,
                               [install = std::move(install)](platform::PressHandler& handler,
                                                              std::span<const HotkeyId> ids) {
                                   install(static_cast<Presses&>(handler), ids);
                               });
        holding_ = true;
        return held_;
    }

    // The keys go back to the system; what plays, plays on.
    void release() {
        if (!holding_) return;
        input_.uninstall(handler_, held_);
        holding_ = false;
    }

    // Runs `task(presses)` on the input thread; nothing once ended.
    template <class Task>
    void post(Task task) {
        if (ended()) return;
        input_.post(handler_, [task = std::move(task)](platform::PressHandler& handler) {
            task(static_cast<Presses&>(handler));
        });
    }

    // The keys released and the handler destroyed on the input thread, which cancels every step
    // it scheduled: after this returns nothing of it reaches any window.
    void end() {
        if (ended()) return;
        release();
        input_.detach(handler_);
        handler_ = platform::kNoHandler;
    }

    bool ended() const { return handler_ == platform::kNoHandler; }
    bool holding() const { return holding_; }
    const std::vector<HotkeyId>& held() const { return held_; }

  private:
    platform::InputThread& input_;
    platform::HandlerId handler_;
    std::vector<HotkeyId> held_;
    bool holding_ = false;
};

}  // namespace km::engine

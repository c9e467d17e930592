#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/CombinationPlan.h"
#include "engine/HotkeyHolder.h"
#include "engine/RemapTables.h"
#include "engine/TypingPause.h"
#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/InputThread.h"

namespace km::engine {

// What the player is told of bound keys that another program holds:
// "以下按键已被其他程序占用：J、L".
std::string takenKeysMessage(std::span<const HotkeyValue> keys);

struct RemapServices {
    platform::InputThread& input;
    const platform::FileSystem& files;
    const platform::IniStore& ini;
    // While set, the trigger keys reach the focused window unchanged; none: never.
    SharedPauseFlag pause = nullptr;
    // While set, they count only while a window of this program is in front; none: always.
    SharedPauseFlag onlyInOurWindows = nullptr;
    // Told on the input thread of what each press starts; none: nobody listens.
    PlanListener plans = nullptr;
};

// The keys of remap mode: the fourteen trigger keys of KeySetting.hh held as system-wide
// hotkeys, and each press answered with the game's keys on the input thread, from the copy of
// the tables that the last start handed over with the keys. It lives on the user-interface
// thread, reads the file and hands over, and is never between a press and its keys; what the
// window shows of it is the business of whoever owns the window.
class RemapSession {
  public:
    explicit RemapSession(RemapServices services);
    ~RemapSession();
    RemapSession(const RemapSession&) = delete;
    RemapSession& operator=(const RemapSession&) = delete;

    // Reads all 26 slots afresh and holds the trigger keys. Started again while holding, it
    // first releases the earlier keys, which would otherwise stay held until the program ends.
    void start();
    // The keys go back to the system. A sequence under way plays on.
    void release();
    // The keys released and every step still to come cancelled: nothing of remap mode reaches
    // any window after it. A later start begins afresh.
    void end();

    bool holding() const { return holder_ && holder_->holding(); }
    const RemapTables& tables() const { return tables_; }
    // The bound trigger keys that the last start could not hold, in table order, each once: a
    // key that another program holds. The other keys are held.
    const std::vector<HotkeyValue>& keysTakenElsewhere() const { return takenElsewhere_; }
    // The message for those keys, once: nothing when there are none, or when the player was
    // told of the same keys at an earlier start.
    std::optional<std::string> takenKeysNotice();

  private:
    class Presses;

    RemapServices services_;
    RemapTables tables_;
    std::vector<HotkeyValue> takenElsewhere_;
    std::vector<HotkeyValue> takenNoticed_;
    std::unique_ptr<HotkeyHolder<Presses>> holder_;
};

}  // namespace km::engine

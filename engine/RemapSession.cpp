#include "engine/RemapSession.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/BindingSlots.h"
#include "engine/HotkeyTranslation.h"
#include "engine/SequencePlayer.h"
#include "platform/core/KeyCaps.h"

namespace km::engine {
namespace {

// A bound key that no registration of this start holds. Two entries with one key are the
// player's own clash, not another program's key: the first of them holds it.
std::vector<HotkeyValue> keysNotHeld(const RemapTables& tables) {
    std::vector<HotkeyValue> notHeld;
    for (const TriggerEntry& entry : tables.triggers) {
        if (!namesKey(entry.key) || entry.id != kNoHotkeyId) continue;
        const bool heldByAnotherEntry = std::any_of(
            tables.triggers.begin(), tables.triggers.end(),
            [&](const auto& other) { return other.key == entry.key && other.id != kNoHotkeyId; });
        if (!heldByAnotherEntry &&
            std::find(notHeld.begin(), notHeld.end(), entry.key) == notHeld.end())
            notHeld.push_back(entry.key);
    }
    return notHeld;
}

}  // namespace

std::string takenKeysMessage(std::span<const HotkeyValue> keys) {
    std::string text = "以下按键已被其他程序占用：";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += "、";
        text += keys::keyCapName(keys[i]).value_or(keys::unnamedKeyCap(keys[i]));
    }
    return text;
}

// The input thread's side: the tables of the last start, which arrive with their keys, and the
// player of their actions.
class RemapSession::Presses final : public PausablePresses {
  public:
    Presses(platform::InputServices input, PressOptions options, PlanListener plans)
        : PausablePresses(std::move(options)),
          plans_(std::move(plans)),
          player_(input.keys, input.scheduler) {}
    void onPress(HotkeyId id) override { translateHotkey(id, tables_, player_, plans_); }
    // The rest of a jump kick would reach the program now in front.
    void onForegroundLost() override { player_.cancelAll(); }
    void hold(const RemapTables& tables) { tables_ = tables; }

  private:
    RemapTables tables_;
    const PlanListener plans_;
    SequencePlayer player_;
};

RemapSession::RemapSession(RemapServices services) : services_(services) {}

RemapSession::~RemapSession() = default;

void RemapSession::start() {
    if (!holder_)
        holder_ = std::make_unique<HotkeyHolder<Presses>>(
            services_.input,
            std::make_unique<Presses>(services_.input.services(),
                                      PressOptions{services_.pause, services_.onlyInOurWindows},
                                      services_.plans));
    // One read of the file for all 26 slots.
    const Bindings slots = loadBindings(services_.files, services_.ini);
    const auto slotValue = [&slots](int slot) { return slots[static_cast<std::size_t>(slot - 1)]; };
    for (std::size_t i = 0; i < kTriggerSlots.size(); ++i)
        tables_.triggers[i].key = slotValue(kTriggerSlots[i]);
    for (std::size_t i = 0; i < kGameKeySlots.size(); ++i)
        tables_.gameKeys[i] = slotValue(kGameKeySlots[i]);
    std::array<HotkeyValue, kTriggerSlots.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = tables_.triggers[i].key;
    // The tables travel with the keys, so the first press after this is answered from them.
    const auto& ids =
        holder_->hold(keys, [tables = tables_](Presses& presses, std::span<const HotkeyId> held) {
            RemapTables copy = tables;
            for (std::size_t i = 0; i < copy.triggers.size() && i < held.size(); ++i)
                copy.triggers[i].id = held[i];
            presses.hold(copy);
        });
    for (std::size_t i = 0; i < tables_.triggers.size() && i < ids.size(); ++i)
        tables_.triggers[i].id = ids[i];
    takenElsewhere_ = keysNotHeld(tables_);
}

void RemapSession::release() {
    if (holder_) holder_->release();
}

void RemapSession::end() {
    holder_.reset();
}

std::optional<std::string> RemapSession::takenKeysNotice() {
    if (takenElsewhere_.empty() || takenElsewhere_ == takenNoticed_) return std::nullopt;
    takenNoticed_ = takenElsewhere_;
    return takenKeysMessage(takenElsewhere_);
}

}  // namespace km::engine

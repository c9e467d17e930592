#include "platform/fake/FakeInput.h"

#include <algorithm>

namespace km::fake {

HotkeyId FakeInput::registerHotkey(NativeHandle owner, NativeHandle receiver,
                                   platform::ModifierSet modifiers, HotkeyValue key) {
    HotkeyId id = kNoHotkeyId;
    if (key != 0 && !isRegistered(key) && !takenElsewhere_.contains(key)) {
        id = nextId_++;
        active_.push_back({owner, receiver, key, id});
    }
    registrations_.push_back({owner, receiver, modifiers, key, id});
    return id;
}

void FakeInput::unregisterHotkey(NativeHandle owner, HotkeyId id) {
    unregistrations_.push_back({owner, id});
    std::erase_if(active_, [&](const Active& a) { return a.owner == owner && a.id == id; });
}

bool FakeInput::sendKeys(std::span<const HotkeyValue> keys) {
    requests_.emplace_back(keys.begin(), keys.end());
    std::vector<HotkeyValue> pressed;
    bool allSent = true;
    for (HotkeyValue key : keys) {
        if (key == 0) continue;
        if (failingPresses_.contains(key)) {
            allSent = false;
            continue;
        }
        deliver(key, true);
        pressed.push_back(key);
    }
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) deliver(*it, false);
    return allSent;
}

void FakeInput::deliver(HotkeyValue key, bool down) {
    KeyEvent event{clock_.now(), key, down, focus_};
    synthesised_.push_back(event);
    received_.push_back(event);
    if (down) {
        held_.insert(key);
    } else {
        held_.erase(key);
    }
}

void FakeInput::pressPhysicalKey(HotkeyValue key) {
    auto found =
        std::find_if(active_.begin(), active_.end(), [&](const Active& a) { return a.key == key; });
    if (found == active_.end()) {
        received_.push_back({clock_.now(), key, true, focus_});
        received_.push_back({clock_.now(), key, false, focus_});
        return;
    }
    notifications_.push_back(found->id);
    if (sink_) sink_(found->receiver, found->id);
}

std::vector<KeyEvent> FakeInput::receivedBy(const std::string& target) const {
    std::vector<KeyEvent> result;
    std::copy_if(received_.begin(), received_.end(), std::back_inserter(result),
                 [&](const KeyEvent& e) { return e.target == target; });
    return result;
}

bool FakeInput::isRegistered(HotkeyValue key) const {
    return std::any_of(active_.begin(), active_.end(),
                       [&](const Active& a) { return a.key == key; });
}

void FakeInput::clearRecords() {
    registrations_.clear();
    unregistrations_.clear();
    requests_.clear();
    synthesised_.clear();
    received_.clear();
    notifications_.clear();
}

}  // namespace km::fake

#include "platform/fake/FakeInput.h"

#include <algorithm>
#include <utility>

namespace km::fake {
FakeInput::FakeInput(FakeScheduler& scheduler)
    : InputThreadCore(platform::LendingRules{}), scheduler_(scheduler) {}

FakeInput::~FakeInput() {
    shutDown();
}

std::vector<HotkeyId> FakeInput::install(platform::HandlerId handler,
                                         std::span<const HotkeyValue> keys,
                                         platform::Installer installer) {
    std::vector<HotkeyId> ids = InputThreadCore::install(handler, keys, std::move(installer));
    for (std::size_t i = 0; i < keys.size(); ++i)
        registrations_.push_back({handler, platform::kNoModifiers, keys[i], ids[i]});
    return ids;
}

void FakeInput::uninstall(platform::HandlerId handler, std::span<const HotkeyId> ids) {
    for (HotkeyId id : ids) unregistrations_.push_back({handler, id});
    InputThreadCore::uninstall(handler, ids);
}

bool FakeInput::holdKey(HotkeyId id, platform::ModifierSet, HotkeyValue key) {
    if (takenElsewhere_.contains(key)) return false;
    systemHeld_[id] = key;
    return true;
}

void FakeInput::releaseKey(HotkeyId id) {
    systemHeld_.erase(id);
}

bool FakeInput::takeByOtherProgram(HotkeyValue key) {
    if (isRegistered(key)) return false;
    takenElsewhere_.insert(key);
    return true;
}

platform::SentKeys FakeInput::sendToSystem(std::span<const HotkeyValue> keys) {
    requests_.emplace_back(keys.begin(), keys.end());
    std::vector<HotkeyValue> pressed;
    bool allSent = true;
    for (HotkeyValue key : keys) {
        if (!namesKey(key)) continue;
        if (failingPresses_.contains(key)) {
            allSent = false;
            continue;
        }
        deliver(key, true, true);
        pressed.push_back(key);
    }
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) deliver(*it, false, true);
    return {allSent, false};
}

void FakeInput::deliver(HotkeyValue key, bool down, bool synthesised) {
    KeyEvent event{scheduler_.now(), key, down, focus_};
    if (synthesised) synthesised_.push_back(event);
    received_.push_back(event);
    if (down) {
        held_.insert(key);
    } else {
        held_.erase(key);
    }
}

platform::ModifierSet FakeInput::modifiersDown() const {
    platform::ModifierSet held = platform::kNoModifiers;
    for (HotkeyValue key : physicallyDown_) held |= platform::modifierOf(key);
    return held;
}

void FakeInput::physicalKeyDown(HotkeyValue key) {
    physicallyDown_.insert(key);
    HotkeyId pressed = kNoHotkeyId;
    if (keyDown(key, modifiersDown(), &pressed) == Verdict::Pass) {
        deliver(key, true, false);
    } else {
        notifications_.push_back(pressed);
    }
}

void FakeInput::physicalKeyUp(HotkeyValue key) {
    physicallyDown_.erase(key);
    if (keyUp(key) == Verdict::Pass) deliver(key, false, false);
}

void FakeInput::pressPhysicalKey(HotkeyValue key) {
    physicalKeyDown(key);
    physicalKeyUp(key);
}

std::vector<KeyEvent> FakeInput::receivedBy(const std::string& target) const {
    std::vector<KeyEvent> result;
    std::copy_if(received_.begin(), received_.end(), std::back_inserter(result),
                 [&](const KeyEvent& e) { return e.target == target; });
    return result;
}

bool FakeInput::isRegistered(HotkeyValue key) const {
    return std::any_of(systemHeld_.begin(), systemHeld_.end(),
                       [&](const auto& entry) { return entry.second == key; });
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

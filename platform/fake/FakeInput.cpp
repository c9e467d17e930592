#include "platform/fake/FakeInput.h"

#include <algorithm>
#include <utility>

namespace km::fake {

// What the copies of the program on one pretend desktop share: the windows' side of the
// keyboard and the keys other programs hold.
struct FakeInput::Desktop {
    std::vector<FakeInput*> copies;  // the newest first, as a system asks its newest hook first
    std::string focus = "desktop";
    std::set<HotkeyValue> takenElsewhere;
    std::set<HotkeyValue> failingPresses;
    std::map<std::string, std::set<HotkeyValue>> held;  // by window
    std::set<HotkeyValue> physicallyDown;
    std::vector<KeyEvent> received;
    std::vector<KeyEvent> receivedFromKeyboard;  // of those, what no copy of the program sent

    bool heldByACopy(HotkeyValue key) const {
        return std::any_of(copies.begin(), copies.end(),
                           [&](const FakeInput* copy) { return copy->isRegistered(key); });
    }
    platform::ModifierSet modifiersDown() const {
        platform::ModifierSet down = platform::kNoModifiers;
        for (HotkeyValue key : physicallyDown) down |= platform::modifierOf(key);
        return down;
    }
    KeyEvent deliver(platform::MonotonicTime time, HotkeyValue key, bool down, bool fromKeyboard) {
        KeyEvent event{time, key, down, focus};
        received.push_back(event);
        if (fromKeyboard) receivedFromKeyboard.push_back(event);
        if (down) {
            held[focus].insert(key);
        } else {
            held[focus].erase(key);
        }
        return event;
    }
};

FakeInput::FakeInput(FakeScheduler& scheduler)
    : FakeInput(scheduler, std::make_shared<Desktop>()) {}

FakeInput::FakeInput(FakeScheduler& scheduler, std::shared_ptr<Desktop> desktop)
    : InputThreadCore(platform::LendingRules{}),
      scheduler_(scheduler),
      desktop_(std::move(desktop)) {
    desktop_->copies.insert(desktop_->copies.begin(), this);
}

FakeInput::~FakeInput() {
    shutDown();
    std::erase(desktop_->copies, this);
}

std::unique_ptr<FakeInput> FakeInput::anotherCopy() {
    return std::unique_ptr<FakeInput>(new FakeInput(scheduler_, desktop_));
}

std::vector<HotkeyId> FakeInput::install(platform::HandlerId handler,
                                         std::span<const HotkeyValue> keys,
                                         platform::Installer installer) {
    std::vector<HotkeyId> ids = InputThreadCore::install(handler, keys, std::move(installer));
    for (std::size_t i = 0; i < keys.size(); ++i)
        registrations_.push_back(
            fake::Registration{handler, platform::kNoModifiers, keys[i], ids[i]});
    return ids;
}

void FakeInput::uninstall(platform::HandlerId handler, std::span<const HotkeyId> ids) {
    for (HotkeyId id : ids) unregistrations_.push_back({handler, id});
    InputThreadCore::uninstall(handler, ids);
}

// --- The system's side -------------------------------------------------------------------

bool FakeInput::holdKey(HotkeyId id, platform::ModifierSet, HotkeyValue key) {
    if (desktop_->takenElsewhere.contains(key) || desktop_->heldByACopy(key)) return false;
    systemHeld_[id] = key;
    return true;
}

void FakeInput::releaseKey(HotkeyId id) {
    systemHeld_.erase(id);
}

bool FakeInput::takeByOtherProgram(HotkeyValue key) {
    if (desktop_->heldByACopy(key)) return false;
    desktop_->takenElsewhere.insert(key);
    return true;
}

void FakeInput::letGoByOtherProgram(HotkeyValue key) {
    desktop_->takenElsewhere.erase(key);
}

void FakeInput::failPressesOf(HotkeyValue key) {
    desktop_->failingPresses.insert(key);
}

void FakeInput::setFocus(std::string target) {
    desktop_->focus = std::move(target);
    const std::vector<FakeInput*> copies = desktop_->copies;
    for (FakeInput* copy : copies) copy->foregroundChanged(copy->ourWindowInFront());
}

void FakeInput::markOurWindow(std::string target) {
    ourWindows_.insert(std::move(target));
    foregroundChanged(ourWindowInFront());
}

bool FakeInput::ourWindowInFront() const {
    return ourWindows_.contains(desktop_->focus);
}

platform::SentKeys FakeInput::sendToSystem(std::span<const HotkeyValue> keys) {
    requests_.emplace_back(keys.begin(), keys.end());
    std::vector<HotkeyValue> pressed;
    bool allSent = true;
    for (HotkeyValue key : keys) {
        if (!namesKey(key)) continue;
        if (desktop_->failingPresses.contains(key)) {
            allSent = false;
            continue;
        }
        synthesised_.push_back(desktop_->deliver(scheduler_.now(), key, true, false));
        pressed.push_back(key);
    }
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it)
        synthesised_.push_back(desktop_->deliver(scheduler_.now(), *it, false, false));
    return {allSent, false};
}

// The user's keys are offered to every copy, as each copy's hook or grab sees them; the first
// copy that takes a key-down answers it.
void FakeInput::physicalKeyDown(HotkeyValue key) {
    desktop_->physicallyDown.insert(key);
    const platform::ModifierSet held = desktop_->modifiersDown();
    const std::vector<FakeInput*> copies = desktop_->copies;
    for (FakeInput* copy : copies)
        if (copy->keyDown(key, held) == Verdict::Take) return;
    desktop_->deliver(scheduler_.now(), key, true, true);
}

// Every copy hears of the key-up, so that each forgets the key; it is taken when the copy that
// took its key-down takes it.
void FakeInput::physicalKeyUp(HotkeyValue key) {
    desktop_->physicallyDown.erase(key);
    bool taken = false;
    const std::vector<FakeInput*> copies = desktop_->copies;
    for (FakeInput* copy : copies)
        if (copy->keyUp(key) == Verdict::Take) taken = true;
    if (!taken) desktop_->deliver(scheduler_.now(), key, false, true);
}

void FakeInput::pressPhysicalKey(HotkeyValue key) {
    physicalKeyDown(key);
    physicalKeyUp(key);
}

// --- Records ------------------------------------------------------------------------------

namespace {

std::vector<KeyEvent> eventsOf(const std::vector<KeyEvent>& events, const std::string& target) {
    std::vector<KeyEvent> result;
    std::copy_if(events.begin(), events.end(), std::back_inserter(result),
                 [&](const KeyEvent& e) { return e.target == target; });
    return result;
}

}  // namespace

std::vector<KeyEvent> FakeInput::receivedBy(const std::string& target) const {
    return eventsOf(desktop_->received, target);
}

std::vector<KeyEvent> FakeInput::keyboardKeysReceivedBy(const std::string& target) const {
    return eventsOf(desktop_->receivedFromKeyboard, target);
}

bool FakeInput::isRegistered(HotkeyValue key) const {
    return std::any_of(systemHeld_.begin(), systemHeld_.end(),
                       [&](const auto& entry) { return entry.second == key; });
}

std::set<HotkeyValue> FakeInput::keysHeld() const {
    std::set<HotkeyValue> all;
    for (const auto& [window, keys] : desktop_->held) all.insert(keys.begin(), keys.end());
    return all;
}

std::set<HotkeyValue> FakeInput::keysHeldBy(const std::string& target) const {
    const auto found = desktop_->held.find(target);
    return found == desktop_->held.end() ? std::set<HotkeyValue>{} : found->second;
}

void FakeInput::clearRecords() {
    registrations_.clear();
    unregistrations_.clear();
    requests_.clear();
    synthesised_.clear();
    desktop_->received.clear();
    desktop_->receivedFromKeyboard.clear();
}

}  // namespace km::fake

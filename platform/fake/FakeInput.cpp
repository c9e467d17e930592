#include "platform/fake/FakeInput.h"

#include <algorithm>
#include <utility>

namespace km::fake {

namespace {

// Shift, Ctrl, Alt and the Windows keys, generic and sided.
bool isModifierKey(HotkeyValue key) {
    switch (key) {
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x5B:
        case 0x5C:
        case 0xA0:
        case 0xA1:
        case 0xA2:
        case 0xA3:
        case 0xA4:
        case 0xA5:
            return true;
        default:
            return false;
    }
}

}  // namespace

FakeInput::~FakeInput() {
    while (!handlers_.empty()) detach(handlers_.begin()->first);
}

platform::HandlerId FakeInput::attach(std::unique_ptr<platform::PressHandler> handler) {
    const platform::HandlerId id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

HotkeyId FakeInput::registerHotkey(platform::HandlerId handler, platform::ModifierSet modifiers,
                                   HotkeyValue key) {
    HotkeyId id = kNoHotkeyId;
    if (handlers_.contains(handler) && namesKey(key) && !isRegistered(key) &&
        !takenElsewhere_.contains(key)) {
        id = nextId_++;
        active_.push_back({handler, modifiers, key, id});
    }
    registrations_.push_back({handler, modifiers, key, id});
    return id;
}

void FakeInput::unregisterHotkey(platform::HandlerId handler, HotkeyId id) {
    unregistrations_.push_back({handler, id});
    std::erase_if(active_,
                  [&](const Registration& r) { return r.handler == handler && r.id == id; });
}

void FakeInput::detach(platform::HandlerId handler) {
    std::erase_if(active_, [&](const Registration& r) { return r.handler == handler; });
    auto found = handlers_.find(handler);
    if (found == handlers_.end()) return;
    // Out of the table first: the destructor may cancel tasks, which must find it gone.
    std::unique_ptr<platform::PressHandler> gone = std::move(found->second);
    handlers_.erase(found);
}

bool FakeInput::sendKeys(std::span<const HotkeyValue> keys) {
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
    return allSent;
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

const Registration* FakeInput::registrationFor(HotkeyValue key) const {
    auto found = std::find_if(active_.begin(), active_.end(),
                              [&](const Registration& r) { return r.key == key; });
    return found == active_.end() ? nullptr : &*found;
}

// Like the system's hotkeys, a bare registration does not fire while another modifier is held.
bool FakeInput::modifierHeldBesides(HotkeyValue key) const {
    return std::any_of(physicallyDown_.begin(), physicallyDown_.end(),
                       [&](HotkeyValue held) { return held != key && isModifierKey(held); });
}

void FakeInput::physicalKeyDown(HotkeyValue key) {
    physicallyDown_.insert(key);
    const Registration* registration = registrationFor(key);
    const bool taken = registration != nullptr && !modifierHeldBesides(key) &&
                       !handlers_.at(registration->handler)->passes(registration->id);
    takenDowns_.keyDown(key, taken);
    if (!taken) {
        deliver(key, true, false);
        return;
    }
    const HotkeyId id = registration->id;
    notifications_.push_back(id);
    handlers_.at(registration->handler)->onPress(id);
}

void FakeInput::physicalKeyUp(HotkeyValue key) {
    physicallyDown_.erase(key);
    if (!takenDowns_.takeKeyUp(key)) deliver(key, false, false);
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
    return registrationFor(key) != nullptr;
}

void FakeInput::clearRecords() {
    registrations_.clear();
    unregistrations_.clear();
    requests_.clear();
    synthesised_.clear();
    received_.clear();
    notifications_.clear();
}

void FakeInput::post(std::function<void()> task) {
    if (holdingPosts_) {
        heldPosts_.push_back(std::move(task));
        return;
    }
    task();
}

void FakeInput::runPostedTasks() {
    holdingPosts_ = false;
    for (auto& task : std::exchange(heldPosts_, {})) task();
}

}  // namespace km::fake

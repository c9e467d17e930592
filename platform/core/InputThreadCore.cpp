#include "platform/core/InputThreadCore.h"

#include <algorithm>
#include <atomic>

namespace km::platform {
namespace {

// Identifiers are unique across every input thread of the run, so a stale one never matches.
std::atomic<HotkeyId> gLastId{0};

}  // namespace

InputThreadCore::InputThreadCore(LendingRules rules, PressTiming timing)
    : rules_(rules), timing_(timing) {}

void InputThreadCore::shutDown() {
    const auto detachAll = [this] {
        while (!handlers_.empty()) doDetach(handlers_.begin()->first);
    };
    call(detachAll);
    // A thread that ended before it could run that leaves its handlers to this one: they go
    // now, while the backend's scheduler, which their destructors cancel steps on, still exists.
    bool ended = false;
    {
        std::lock_guard lock(requestsMutex_);
        ended = ended_;
    }
    if (ended) detachAll();
}

// --- Requests of the user-interface thread ------------------------------------------------

void InputThreadCore::post(std::function<void()> task) {
    if (!running()) return;
    {
        std::lock_guard lock(requestsMutex_);
        if (ended_) return;
        requests_.push_back(std::move(task));
    }
    wake();
}

// The task runs on the input thread while this waits; if the thread ends first, the task never
// runs and this returns all the same.
void InputThreadCore::call(const std::function<void()>& task) {
    if (onInputThread()) {
        task();
        return;
    }
    if (!running()) return;
    bool done = false;
    {
        std::lock_guard lock(requestsMutex_);
        if (ended_) return;
        requests_.push_back([&] {
            task();
            std::lock_guard doneLock(requestsMutex_);
            done = true;
            requestDone_.notify_all();
        });
    }
    wake();
    std::unique_lock lock(requestsMutex_);
    requestDone_.wait(lock, [&] { return done || ended_; });
}

void InputThreadCore::runRequests() {
    for (;;) {
        std::function<void()> request;
        {
            std::lock_guard lock(requestsMutex_);
            if (requests_.empty() || ended_) return;
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        request();
    }
}

void InputThreadCore::inputThreadEnded() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(requestsMutex_);
        ended_ = true;
        dropped.swap(requests_);
    }
    requestDone_.notify_all();
}

HandlerId InputThreadCore::attach(std::unique_ptr<PressHandler> handler) {
    HandlerId id = kNoHandler;
    call([&] {
        id = ++lastHandler_;
        handlers_.emplace(id, std::move(handler));
    });
    return id;
}

// One task: the keys are held and the payload is in place before the thread can look at the
// next event, so no press of these keys can come between.
std::vector<HotkeyId> InputThreadCore::install(HandlerId handler, std::span<const HotkeyValue> keys,
                                               Installer installer) {
    std::vector<HotkeyId> ids(keys.size(), kNoHotkeyId);
    call([&] {
        const auto found = handlers_.find(handler);
        if (found == handlers_.end()) return;
        for (std::size_t i = 0; i < keys.size(); ++i) ids[i] = doRegister(handler, keys[i]);
        if (installer) installer(*found->second, ids);
    });
    return ids;
}

void InputThreadCore::uninstall(HandlerId handler, std::span<const HotkeyId> ids) {
    call([&] {
        for (HotkeyId id : ids) doUnregister(handler, id);
    });
}

void InputThreadCore::post(HandlerId handler, HandlerTask task) {
    post([this, handler, task = std::move(task)] {
        const auto found = handlers_.find(handler);
        if (found != handlers_.end()) task(*found->second);
    });
}

void InputThreadCore::detach(HandlerId handler) {
    call([&] { doDetach(handler); });
}

// --- The registration table --------------------------------------------------------------

HotkeyId InputThreadCore::doRegister(HandlerId handler, HotkeyValue key) {
    if (!namesKey(key)) return kNoHotkeyId;
    // Two registrations of one key would leave it to chance which handler a press reaches.
    const bool heldAlready =
        std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
            return entry.second.modifiers == kNoModifiers && keysOverlap(entry.second.key, key);
        });
    if (heldAlready) return kNoHotkeyId;
    const HotkeyId id = ++gLastId;
    if (!holdKey(id, kNoModifiers, key)) return kNoHotkeyId;
    registrations_.emplace(id, KeyRegistration{handler, kNoModifiers, key, false});
    return id;
}

void InputThreadCore::doUnregister(HandlerId handler, HotkeyId id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end() || found->second.handler != handler) return;
    if (!found->second.lent) releaseKey(id);
    registrations_.erase(found);
    if (registrations_.empty()) heldNoKeys();
}

// Keys first, then the handler: out of the table before it goes, since its destructor cancels
// its steps and may find itself gone.
void InputThreadCore::doDetach(HandlerId handler) {
    std::vector<HotkeyId> ids;
    for (const auto& [id, registration] : registrations_)
        if (registration.handler == handler) ids.push_back(id);
    for (HotkeyId id : ids) doUnregister(handler, id);
    const auto found = handlers_.find(handler);
    if (found == handlers_.end()) return;
    std::unique_ptr<PressHandler> gone = std::move(found->second);
    handlers_.erase(found);
}

PressHandler* InputThreadCore::handlerOf(const KeyRegistration& registration) const {
    const auto found = handlers_.find(registration.handler);
    return found == handlers_.end() ? nullptr : found->second.get();
}

// --- Presses ----------------------------------------------------------------------------

const InputThreadCore::KeyRegistration* InputThreadCore::matchingRegistration(HotkeyValue key,
                                                                              ModifierSet held,
                                                                              HotkeyId* id) const {
    const ModifierSet besides = modifiersBesides(key, held);
    for (const auto& [candidate, registration] : registrations_) {
        if (registration.modifiers != besides || !sameKey(registration.key, key)) continue;
        *id = candidate;
        return &registration;
    }
    return nullptr;
}

bool InputThreadCore::couldBePress(HotkeyValue key) const {
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [&](const auto& entry) { return sameKey(entry.second.key, key); });
}

InputThreadCore::Verdict InputThreadCore::keyDown(HotkeyValue key, ModifierSet held,
                                                  HotkeyId* pressed) {
    HotkeyId id = kNoHotkeyId;
    const KeyRegistration* registration = matchingRegistration(key, held, &id);
    PressHandler* handler = registration != nullptr ? handlerOf(*registration) : nullptr;
    if (handler == nullptr) {
        takenDowns_.keyDown(key, false);
        return Verdict::Pass;
    }
    // Asked only for a handler that counts in our windows alone: the answer may cost a call.
    if (handler->onlyWhileOurWindowIsInFront()) foregroundChanged(ourWindowInFront());
    if (stepsAsideNow(*registration) || handler->passes(id)) {
        if (rules_.lendWhilePassing) lend(id, registrations_.at(id));
        takenDowns_.keyDown(key, false);
        return Verdict::Pass;
    }
    takenDowns_.keyDown(key, true);
    if (pressed != nullptr) *pressed = id;
    if (timing_ == PressTiming::AfterTheEvent) {
        takenPresses_.push_back(id);
    } else {
        handler->onPress(id);
    }
    return Verdict::Take;
}

void InputThreadCore::runTakenPresses() {
    while (!takenPresses_.empty()) {
        const HotkeyId id = takenPresses_.front();
        takenPresses_.pop_front();
        const auto found = registrations_.find(id);
        if (found == registrations_.end()) continue;
        if (PressHandler* handler = handlerOf(found->second)) handler->onPress(id);
    }
}

InputThreadCore::Verdict InputThreadCore::keyUp(HotkeyValue key) {
    if (takenDowns_.takeKeyUp(key)) return Verdict::Take;
    // The key-up of a key that passed: what was lent for it comes back now.
    if (rules_.lendWhilePassing) takeBackLent(key);
    return Verdict::Pass;
}

void InputThreadCore::ownKeyDown(HotkeyValue key) {
    if (!rules_.lendWhilePassing) return;
    for (auto& [id, registration] : registrations_)
        if (keysOverlap(registration.key, key)) lend(id, registration);
}

void InputThreadCore::ownKeyUp(HotkeyValue key) {
    takeBackLent(key);
}

// Another program's window in front: what the handlers that count only in ours still have to
// send is cancelled, and where a held key would swallow the key-downs that now pass, their keys
// are lent until a window of ours is in front again. A key that is down then keeps its lending
// until its key-up has passed.
void InputThreadCore::foregroundChanged(bool ours) {
    if (ours == ourWindowInFront_) return;
    ourWindowInFront_ = ours;
    if (!ours)
        for (const auto& [id, handler] : handlers_)
            if (handler->onlyWhileOurWindowIsInFront()) handler->onForegroundLost();
    if (!rules_.lendWhilePassing) return;
    for (auto& [id, registration] : registrations_) {
        if (ours) {
            // Every key lent meanwhile, also one whose handler stopped counting only in our
            // windows while another program was in front.
            if (registration.lent && !takenDowns_.passedDown(registration.key))
                registration.lent = !holdKey(id, registration.modifiers, registration.key);
            continue;
        }
        const PressHandler* handler = handlerOf(registration);
        if (handler != nullptr && handler->onlyWhileOurWindowIsInFront()) lend(id, registration);
    }
}

void InputThreadCore::beforeDueSteps() {
    const bool asked = std::any_of(handlers_.begin(), handlers_.end(), [](const auto& entry) {
        return entry.second->onlyWhileOurWindowIsInFront();
    });
    if (asked) foregroundChanged(ourWindowInFront());
}

bool InputThreadCore::stepsAsideNow(const KeyRegistration& registration) const {
    if (ourWindowInFront_) return false;
    const PressHandler* handler = handlerOf(registration);
    return handler != nullptr && handler->onlyWhileOurWindowIsInFront();
}

void InputThreadCore::systemHotkey(HotkeyId id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end() || found->second.lent) return;
    PressHandler* handler = handlerOf(found->second);
    if (handler == nullptr) return;
    if (handler->onlyWhileOurWindowIsInFront()) foregroundChanged(ourWindowInFront());
    const HotkeyValue key = found->second.key;
    if (stepsAsideNow(found->second) || handler->passes(id)) {
        lend(id, found->second);
        takenDowns_.keyDown(key, false);
        passOnKeyDown(key);
        return;
    }
    takenDowns_.keyDown(key, true);
    handler->onPress(id);
}

// --- Lending around our own keys ---------------------------------------------------------

void InputThreadCore::lend(HotkeyId id, KeyRegistration& registration) {
    if (registration.lent) return;
    releaseKey(id);
    registration.lent = true;
}

// Should another program have taken the key meanwhile, ours stays lent: presses of it are
// still ours, since the backend asks our table, not the system's.
void InputThreadCore::takeBackLent(HotkeyValue key) {
    for (auto& [id, registration] : registrations_) {
        if (!registration.lent || !keysOverlap(registration.key, key) ||
            stepsAsideNow(registration))
            continue;
        registration.lent = !holdKey(id, registration.modifiers, registration.key);
    }
}

namespace {

bool namesAKeyTwice(std::span<const HotkeyValue> keys) {
    for (auto key = keys.begin(); key != keys.end(); ++key)
        if (namesKey(*key) && std::find(keys.begin(), key, *key) != key) return true;
    return false;
}

// A key named twice in one chord (two actions bound to one key) goes down once: pressed twice,
// the window would get its second key-up while the key is already up.
std::vector<HotkeyValue> eachKeyOnce(std::span<const HotkeyValue> keys) {
    std::vector<HotkeyValue> once;
    for (HotkeyValue key : keys)
        if (!namesKey(key) || std::find(once.begin(), once.end(), key) == once.end())
            once.push_back(key);
    return once;
}

}  // namespace

bool InputThreadCore::send(std::span<const HotkeyValue> keys) {
    if (namesAKeyTwice(keys)) {
        const std::vector<HotkeyValue> once = eachKeyOnce(keys);
        return send(once);
    }
    for (HotkeyValue key : keys) {
        if (!namesKey(key)) continue;
        for (auto& [id, registration] : registrations_)
            if (keysOverlap(registration.key, key)) lend(id, registration);
    }
    const SentKeys sent = sendToSystem(keys);
    if (!sent.keyUpsComeBack)
        for (HotkeyValue key : keys)
            if (namesKey(key)) takeBackLent(key);
    return sent.allSent;
}

}  // namespace km::platform

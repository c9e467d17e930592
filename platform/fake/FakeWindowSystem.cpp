#include "platform/fake/FakeWindowSystem.h"

#include <algorithm>

namespace km::fake {

std::unique_ptr<platform::Window> FakeWindowSystem::create(const platform::WindowSpec& spec,
                                                           const platform::Window* owner) {
    if (createObserver_) createObserver_(spec);
    facts_.push_back({NativeHandle{nextHandle_}, spec.name, "create"});
    auto window = std::make_unique<FakeWindow>(*this, spec, owner, nextHandle_);
    nextHandle_ += 0x1000;
    live_.push_back(window.get());
    createdNames_.push_back(spec.name);
    return window;
}

FakeWindow* FakeWindowSystem::find(std::string_view specName) const {
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
        if ((*it)->spec().name == specName && !(*it)->isDestroyed()) return *it;
    }
    return nullptr;
}

namespace {

bool isCrossWindowStep(const std::string& what) {
    return !what.starts_with("enable ") && !what.starts_with("disable ") && what != "minimise" &&
           what != "restore";
}

}  // namespace

std::vector<std::string> FakeWindowSystem::journal() const {
    std::vector<std::string> steps;
    for (const Fact& fact : facts_) {
        if (isCrossWindowStep(fact.what)) steps.push_back(fact.specName + " " + fact.what);
    }
    return steps;
}

std::size_t FakeWindowSystem::indexOf(const std::string& entry) const {
    const std::vector<std::string> steps = journal();
    return static_cast<std::size_t>(std::find(steps.begin(), steps.end(), entry) - steps.begin());
}

void FakeWindowSystem::runModal(FakeWindow& window) {
    if (modalHandler_) modalHandler_(window);
    if (!window.isDestroyed()) window.closeBox();
}

void FakeWindowSystem::forget(const FakeWindow& window) {
    std::erase(live_, &window);
}

void FakeWindowSystem::note(const FakeWindow& window, std::string what) {
    facts_.push_back({window.madeAs(), window.spec().name, std::move(what)});
}

}  // namespace km::fake

#include "platform/fake/FakeWindowSystem.h"

#include <algorithm>

namespace km::fake {

std::unique_ptr<platform::Window> FakeWindowSystem::create(const platform::WindowSpec& spec,
                                                           const platform::Window* owner) {
    if (createObserver_) createObserver_(spec);
    journal_.push_back(spec.name + " create");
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

std::size_t FakeWindowSystem::indexOf(const std::string& entry) const {
    return static_cast<std::size_t>(std::find(journal_.begin(), journal_.end(), entry) -
                                    journal_.begin());
}

void FakeWindowSystem::runModal(FakeWindow& window) {
    if (modalHandler_) modalHandler_(window);
    if (!window.isDestroyed()) window.closeBox();
}

void FakeWindowSystem::forget(const FakeWindow& window) {
    std::erase(live_, &window);
}

void FakeWindowSystem::note(const FakeWindow& window, std::string_view what) {
    journal_.push_back(window.spec().name + " " + std::string(what));
}

}  // namespace km::fake

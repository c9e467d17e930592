#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/fake/FakeInput.h"
#include "platform/fake/FakeWindow.h"

namespace km::fake {

class FakeWindowSystem final : public platform::WindowSystem {
public:
    using ModalHandler = std::function<void(FakeWindow&)>;

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override { running_ = true; }
    void quit() override { running_ = false; quitRequested_ = true; }

    // Routes hotkey notifications of `input` to the receiver unit's HotkeyNotification event.
    void attach(FakeInput& input);

    // Plays the user while a modal window is open; the window is closed afterwards unless the
    // handler has closed it. Without a handler the user closes it at once.
    void setModalHandler(ModalHandler handler) { modalHandler_ = std::move(handler); }

    // The live window made from the WindowSpec of this name, the most recent one; nullptr if none.
    FakeWindow* find(std::string_view specName) const;
    const std::vector<std::string>& createdNames() const { return createdNames_; }
    bool quitRequested() const { return quitRequested_; }

    // Called by FakeWindow.
    void runModal(FakeWindow& window);
    void forget(const FakeWindow& window);
    void deliverNotification(NativeHandle receiver, HotkeyId id);

private:
    std::vector<FakeWindow*> live_;
    std::vector<std::string> createdNames_;
    ModalHandler modalHandler_;
    std::uintptr_t nextHandle_ = 0x1000;
    bool running_ = false;
    bool quitRequested_ = false;
};

}  // namespace km::fake

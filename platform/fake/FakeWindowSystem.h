#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Window.h"
#include "platform/fake/FakeWindow.h"

namespace km::fake {

class FakeWindowSystem final : public platform::WindowSystem {
  public:
    using ModalHandler = std::function<void(FakeWindow&)>;
    using CreateObserver = std::function<void(const platform::WindowSpec&)>;

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override { running_ = true; }
    void quit() override {
        running_ = false;
        quitRequested_ = true;
    }

    // Plays the user while a modal window is open; the window is closed afterwards unless the
    // handler has closed it. Without a handler the user closes it at once.
    void setModalHandler(ModalHandler handler) { modalHandler_ = std::move(handler); }
    // Runs just before each window is made, to note what else has happened by then.
    void setCreateObserver(CreateObserver observer) { createObserver_ = std::move(observer); }

    // The live window made from the WindowSpec of this name, the most recent one; nullptr if none.
    FakeWindow* find(std::string_view specName) const;
    const std::vector<std::string>& createdNames() const { return createdNames_; }
    bool quitRequested() const { return quitRequested_; }

    // What every window did, in one list, each fact once: "create", "opacity 225", "show",
    // "hide", "modal", "destroy", "caption <text>", "status <part> <text>", "enable <unit>",
    // "disable <unit>", "minimise", "restore".
    struct Fact {
        NativeHandle window;
        std::string specName;
        std::string what;
    };
    const std::vector<Fact>& facts() const { return facts_; }

    // The steps whose order across windows matters, as "<spec name> <fact>": every fact but the
    // enabling of units and minimising.
    std::vector<std::string> journal() const;
    // Where `entry` was first written; journal().size() when never.
    std::size_t indexOf(const std::string& entry) const;

    // Called by FakeWindow.
    void runModal(FakeWindow& window);
    void forget(const FakeWindow& window);
    void note(const FakeWindow& window, std::string what);

  private:
    std::vector<FakeWindow*> live_;
    std::vector<std::string> createdNames_;
    std::vector<Fact> facts_;
    CreateObserver createObserver_;
    ModalHandler modalHandler_;
    std::uintptr_t nextHandle_ = 0x1000;
    bool running_ = false;
    bool quitRequested_ = false;
};

}  // namespace km::fake

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace km::classic::test {

// Puts itself between the program and a window system and writes down, in one list for all
// windows, when each window is created, gets its opacity and is shown, so that tests can check
// the order of these steps across calls the fake window logs apart.
class OrderRecordingWindows final : public platform::WindowSystem {
  public:
    explicit OrderRecordingWindows(platform::WindowSystem& inner) : inner_(inner) {}

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override { inner_.run(); }
    void quit() override { inner_.quit(); }

    const std::vector<std::string>& steps() const { return steps_; }
    void record(std::string step) { steps_.push_back(std::move(step)); }
    // Runs just before each window is made, to note what else has happened by then.
    void setCreateObserver(std::function<void(const platform::WindowSpec&)> observer) {
        onCreate_ = std::move(observer);
    }

  private:
    platform::WindowSystem& inner_;
    std::vector<std::string> steps_;
    std::function<void(const platform::WindowSpec&)> onCreate_;
};

}  // namespace km::classic::test

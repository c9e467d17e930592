#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace km::shell::test {

// Stands between the program and a window system and writes down, in one list for all windows,
// the steps whose order across windows the tests check: creation, showing, hiding, opacity,
// caption and status texts, and destruction. Each entry begins with the window's spec name.
class StepRecordingWindows final : public platform::WindowSystem {
  public:
    explicit StepRecordingWindows(platform::WindowSystem& inner) : inner_(inner) {}

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) override;
    void run() override { inner_.run(); }
    void quit() override { inner_.quit(); }

    const std::vector<std::string>& steps() const { return steps_; }
    void record(std::string step) { steps_.push_back(std::move(step)); }
    // Where `step` was first recorded; steps().size() when never.
    std::size_t indexOf(const std::string& step) const;

  private:
    platform::WindowSystem& inner_;
    std::vector<std::string> steps_;
};

}  // namespace km::shell::test

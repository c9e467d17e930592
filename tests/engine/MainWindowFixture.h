#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "engine/BindingSlots.h"
#include "platform/fake/FakePlatform.h"

namespace km::engine {

// The window side of remap mode, which these tests drive together with the engine.
using chrome::Edition;
using chrome::kRemapKeysTakenText;
using chrome::kRemapOffText;
using chrome::kRemapOnText;
using chrome::kRemapStatusPart;
using chrome::kRemapWaitingText;
using chrome::kStartButton;
using chrome::kStatusBar;
using chrome::kStopButton;
using chrome::RemapMode;

}  // namespace km::engine

namespace km::engine::testing_support {

inline constexpr char kFullCaption[] = "Vantorel V2.1版";
inline constexpr char kGame[] = "game";

// The units of the main window that remap mode touches, as they stand when the window opens.
inline platform::WindowSpec mainWindowSpec() {
    using platform::UnitKind;
    platform::WindowSpec spec;
    spec.name = "主窗口";
    spec.caption = kFullCaption;
    auto unit = [](const char* name, UnitKind kind) {
        platform::UnitSpec made;
        made.name = name;
        made.kind = kind;
        return made;
    };
    platform::UnitSpec receiver = unit("标签1", UnitKind::Label);
    platform::UnitSpec start = unit(kStartButton, UnitKind::Button);
    start.caption = "启动改键(F10)";
    platform::UnitSpec stop = unit(kStopButton, UnitKind::Button);
    stop.caption = "停止改键(F12)";
    stop.enabled = false;
    platform::UnitSpec status = unit(kStatusBar, UnitKind::StatusBar);
    status.statusParts = {
        {100, "改键状态"}, {120, kRemapWaitingText}, {100, "增强功能状态"}, {60, ""}};
    spec.units = {receiver, start, stop, status};
    return spec;
}

// A main window on the fake desktop with remap mode wired as the program wires it: presses go to
// the input thread, the two buttons start and stop. The game pane has the focus.
class MainWindowFixture : public ::testing::Test {
  protected:
    explicit MainWindowFixture(Edition edition = {kFullCaption, true}) : remap(makeRemap(edition)) {
        fake.input.setFocus(kGame);
        window.on(kStartButton, platform::Event::Click, [this](std::int32_t) { remap->start(); });
        window.on(kStopButton, platform::Event::Click, [this](std::int32_t) { remap->stop(); });
    }

    // Saves KeySetting.hh with these slots set and every other slot 0.
    void saveSlots(const std::map<int, HotkeyValue>& slots) {
        Bindings values{};
        for (const auto& [slot, value] : slots) values[static_cast<std::size_t>(slot - 1)] = value;
        ASSERT_TRUE(saveBindings(fake.files, fake.ini, values).ok);
    }

    std::vector<fake::KeyEvent> gameReceived() const { return fake.input.receivedBy(kGame); }

    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> owned = fake.windows.create(mainWindowSpec(), nullptr);
    fake::FakeWindow& window = static_cast<fake::FakeWindow&>(*owned);
    std::unique_ptr<RemapMode> remap;

  private:
    std::unique_ptr<RemapMode> makeRemap(Edition edition) {
        return std::make_unique<RemapMode>(RemapServices{fake.input, fake.files, fake.ini}, window,
                                           std::move(edition));
    }
};

}  // namespace km::engine::testing_support

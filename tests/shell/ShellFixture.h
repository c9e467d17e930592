#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/BindingSlots.h"
#include "enhancement/KeyEnhancementWindow.h"
#include "platform/fake/FakePlatform.h"
#include "settings_window/KeySettingsWindow.h"
#include "shell/HelpWindow.h"
#include "shell/KeymapperApp.h"
#include "shell/MainWindowTable.h"

namespace km::shell::test {

inline constexpr char kOnCaption[] = "正在进行改键    Vantorel V2.1版";
inline constexpr char kOffCaption[] = "已经取消改键    Vantorel V2.1版";
inline constexpr char kGameFocus[] = "game";

// Slot n holds 0x40 + n, the letters A to Z: every slot its own key.
inline engine::Bindings distinctBindings() {
    engine::Bindings values{};
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        values[static_cast<std::size_t>(slot - 1)] = 0x40 + slot;
    }
    return values;
}

// keymapper on the fake desktop, the order of its window steps read from the fake's journal. The
// user closes the start-up help window at once unless a test plays it differently.
class ShellFixture : public ::testing::Test {
  protected:
    ShellFixture() { fake.input.setFocus(kGameFocus); }

    void givenBindings(const engine::Bindings& values) {
        ASSERT_TRUE(engine::saveBindings(fake.files, fake.ini, values).ok);
    }

    fake::FakeWindow& launch() {
        app = launchKeymapper(fake.platform);
        main = fake.windows.find(kMainWindowName);
        EXPECT_NE(main, nullptr);
        return *main;
    }
    // Launched with a key for every slot and remap mode on.
    fake::FakeWindow& launchRemapping() {
        givenBindings(distinctBindings());
        launch();
        main->chooseMenu(kMenuStart);
        EXPECT_EQ(fake.input.activeRegistrationCount(), 14u);
        return *main;
    }

    fake::FakeWindow* enhancementWindow() const {
        return fake.windows.find(enhancement::kKeyEnhancementWindowName);
    }
    fake::FakeWindow* keySettingsWindow() const {
        return fake.windows.find(settings_window::kKeySettingsWindowName);
    }
    int createdCount(std::string_view specName) const {
        int count = 0;
        for (const auto& name : fake.windows.createdNames()) count += name == specName ? 1 : 0;
        return count;
    }
    std::size_t step(const std::string& what) const { return fake.windows.indexOf(what); }
    std::vector<std::string> steps() const { return fake.windows.journal(); }
    static std::string mainStep(const std::string& what) {
        return std::string(kMainWindowName) + " " + what;
    }

    void expectRemapOn() const {
        EXPECT_EQ(fake.input.activeRegistrationCount(), 14u);
        EXPECT_EQ(main->caption(), kOnCaption);
        EXPECT_FALSE(main->isEnabled(chrome::kStartButton));
        EXPECT_TRUE(main->isEnabled(chrome::kStopButton));
        EXPECT_EQ(main->statusText(chrome::kStatusBar, 1), chrome::kRemapOnText);
    }
    void expectRemapOff() const {
        EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
        EXPECT_EQ(main->caption(), kOffCaption);
        EXPECT_TRUE(main->isEnabled(chrome::kStartButton));
        EXPECT_FALSE(main->isEnabled(chrome::kStopButton));
        EXPECT_EQ(main->statusText(chrome::kStatusBar, 1), chrome::kRemapOffText);
    }

    fake::FakePlatform fake;
    std::unique_ptr<KeymapperMainWindow> app;
    fake::FakeWindow* main = nullptr;
};

}  // namespace km::shell::test

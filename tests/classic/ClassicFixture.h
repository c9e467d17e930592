#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classic/ClassicApp.h"
#include "classic/ClassicMainWindowTable.h"
#include "engine/BindingSlots.h"
#include "platform/fake/FakePlatform.h"
#include "settings_window/KeySettingsWindow.h"

namespace km::classic::test {

// A classic main window on the fake desktop. Most tests start with a settings file present, so
// that the first-run window stays out of their way.
class ClassicFixture : public ::testing::Test {
  protected:
    std::string settingsPath() const { return engine::keySettingsPath(fake.files); }
    void givenSettingsFile(std::string_view bytes = "") {
        fake.files.setFile(settingsPath(), bytes);
    }
    void givenBindings(const engine::Bindings& values) {
        ASSERT_TRUE(engine::saveBindings(fake.files, fake.ini, values).ok);
    }

    fake::FakeWindow& launch() {
        app = launchClassicMainWindow(fake.platform);
        main = fake.windows.find(kClassicMainWindowName);
        EXPECT_NE(main, nullptr);
        return *main;
    }
    fake::FakeWindow& launchWithSettings() {
        givenSettingsFile();
        return launch();
    }

    static const std::string& keySettingsName() {
        return settings_window::keySettingsWindowSpec().name;
    }
    bool keySettingsWasCreated() const {
        for (const auto& name : fake.windows.createdNames()) {
            if (name == keySettingsName()) return true;
        }
        return false;
    }

    fake::FakePlatform fake;
    std::unique_ptr<ClassicMainWindow> app;
    fake::FakeWindow* main = nullptr;
};

// Slot n holds 0x40 + n, the letters A to Z: every slot its own key.
inline engine::Bindings distinctBindings() {
    engine::Bindings values{};
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        values[static_cast<std::size_t>(slot - 1)] = 0x40 + slot;
    }
    return values;
}

}  // namespace km::classic::test

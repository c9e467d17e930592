#include <functional>

#include "ShellFixture.h"
#include "shell/WebAddresses.h"

namespace km::shell::test {
namespace {

using ::testing::ElementsAre;

struct ExitCase {
    const char* label;
    std::function<void(ShellFixture&, fake::FakeWindow&)> leave;
    std::function<void(fake::FakeWindow&)> before = [](fake::FakeWindow&) {};
    friend void PrintTo(const ExitCase& row, std::ostream* out) { *out << row.label; }
};

class Exit : public ShellFixture, public ::testing::WithParamInterface<ExitCase> {
  public:
    void tearDownProgram() { app.reset(); }
};

TEST_P(Exit, ReleasesTheHotkeysDestroysKeyEnhancementOpensTheSiteOnceAndEndsTheLoop) {
    launchRemapping();
    GetParam().before(*main);
    ASSERT_EQ(fake.input.activeRegistrationCount(), 14u);
    ASSERT_NE(enhancementWindow(), nullptr);

    GetParam().leave(*this, *main);

    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    for (int slot : engine::kTriggerSlots)
        EXPECT_TRUE(fake.input.takeByOtherProgram(0x40 + slot)) << "key" << slot << " is free";
    EXPECT_EQ(enhancementWindow(), nullptr);
    EXPECT_THAT(fake.desktop.openedAddresses(), ElementsAre(kMakerSite));
    EXPECT_TRUE(fake.windows.quitRequested());
    EXPECT_EQ(fake.windows.find(kMainWindowName), nullptr);
}

TEST_P(Exit, StepsStillToComeAreCancelledBeforeTheWindowGoes) {
    launchRemapping();
    GetParam().before(*main);
    main->chooseMenu(kMenuKeyEnhancement);
    enhancementWindow()->userSetsHotkey("热键1_1", 'Q');
    enhancementWindow()->userSetsHotkey("热键1_2", 'W');
    ASSERT_TRUE(enhancementWindow()->click(enhancement::kRunButton));
    main->chooseMenu(kMenuStart);
    fake.input.pressPhysicalKey('C');  // key3, the jump kick: X, then C at 50 and 350 ms
    fake.input.pressPhysicalKey('0');  // macro 1: Q, then W 10 ms later
    fake.scheduler.advanceBy(std::chrono::milliseconds{5});

    GetParam().leave(*this, *main);
    fake.scheduler.runAll();

    std::vector<HotkeyValue> downs;
    for (const fake::KeyEvent& e : fake.input.receivedBy(kGameFocus))
        if (e.down) downs.push_back(e.key);
    EXPECT_EQ(downs, (std::vector<HotkeyValue>{'X', 'Q'}));
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Exit,
    ::testing::Values(
        ExitCase{"ExitMenu", [](ShellFixture&, fake::FakeWindow& w) { w.chooseMenu(kMenuExit); }},
        ExitCase{"TrayMenuExit",
                 [](ShellFixture&, fake::FakeWindow& w) { w.chooseMenu(kTrayMenuExit); },
                 [](fake::FakeWindow& w) {
                     w.chooseMenu(kMenuMinimiseToTray);
                     w.chooseMenu(kMenuStart);  // F10 still works while the window is in the tray
                 }},
        ExitCase{"CloseBoxOrAltF4", [](ShellFixture&, fake::FakeWindow& w) { w.closeBox(); }},
        ExitCase{
            "ProgramTornDown",
            [](ShellFixture& f, fake::FakeWindow&) { static_cast<Exit&>(f).tearDownProgram(); }}),
    [](const auto& row) { return std::string(row.param.label); });

class ExitOrder : public ShellFixture {};

TEST_F(ExitOrder, HotkeysGoBeforeTheKeyEnhancementWindowAndTheButtonsAreLeftAlone) {
    launchRemapping();
    const std::size_t before = steps().size();
    main->closeBox();
    EXPECT_LT(step(mainStep(std::string("caption ") + kOffCaption)),
              step("enhancement.window destroy"));
    const std::vector<std::string> after = steps();
    for (std::size_t i = before; i < after.size(); ++i) {
        EXPECT_EQ(after[i].find("status"), std::string::npos) << after[i];
    }
    EXPECT_FALSE(main->isEnabled(chrome::kStartButton))
        << "release alone, no off state on the buttons";
}

TEST_F(ExitOrder, ExitWithoutEverStartingOpensTheSite) {
    launch();
    main->chooseMenu(kMenuExit);
    EXPECT_THAT(fake.desktop.openedAddresses(), ElementsAre(kMakerSite));
}

class SessionEnd : public ShellFixture {
  protected:
    // Remap mode on and the macros running: nineteen keys held system-wide.
    void launchWithEverythingRegistered() {
        launchRemapping();
        main->chooseMenu(kMenuKeyEnhancement);
        ASSERT_TRUE(enhancementWindow()->click(enhancement::kRunButton));
        main->chooseMenu(kMenuStart);
        ASSERT_EQ(fake.input.activeRegistrationCount(), 19u);
    }
};

TEST_F(SessionEnd, GivesBackEveryKeyAndOpensNothingNowOrWhenTheWindowGoes) {
    launchWithEverythingRegistered();
    main->fire("", platform::Event::SessionEnding);
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(fake.desktop.openedAddresses().empty());

    ASSERT_TRUE(fake.input.takeByOtherProgram(0x40 + engine::kTriggerSlots[0]));
    main->destroy();
    EXPECT_TRUE(fake.desktop.openedAddresses().empty());
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_FALSE(fake.input.isRegistered(0x40 + engine::kTriggerSlots[0]))
        << "the key another program took meanwhile stays theirs";
    EXPECT_TRUE(fake.windows.quitRequested());
}

TEST_F(SessionEnd, ARepeatedNoticeChangesNothing) {
    launchWithEverythingRegistered();
    main->fire("", platform::Event::SessionEnding);
    main->fire("", platform::Event::SessionEnding);
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(fake.desktop.openedAddresses().empty());
    EXPECT_NE(fake.windows.find(kMainWindowName), nullptr);
}

TEST_F(SessionEnd, TheProgramsOwnEndAfterwardsOpensNothingEither) {
    launchWithEverythingRegistered();
    main->fire("", platform::Event::SessionEnding);
    app.reset();
    EXPECT_TRUE(fake.desktop.openedAddresses().empty());
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
}

}  // namespace
}  // namespace km::shell::test

#include <functional>

#include "ShellFixture.h"
#include "engine/GameKeys.h"
#include "shell/WebAddresses.h"

namespace km::shell::test {
namespace {

using ::testing::ElementsAre;

struct CommandCase {
    const char* label;
    std::function<void(fake::FakeWindow&)> run;
    bool remapOnAfter;
    bool shownAfter;
    friend void PrintTo(const CommandCase& row, std::ostream* out) { *out << row.label; }
};

void menu(fake::FakeWindow& w, const char* item) {
    w.chooseMenu(item);
}

// Each command run while remap mode is on: what remap mode and the window show afterwards.
class CommandWhileRemapping : public ShellFixture,
                              public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandWhileRemapping, LeavesRemapModeAndTheWindowAsItsRoleSays) {
    launchRemapping();
    GetParam().run(*main);
    if (GetParam().remapOnAfter) {
        expectRemapOn();
    } else {
        expectRemapOff();
    }
    EXPECT_EQ(main->isVisible(), GetParam().shownAfter);
    EXPECT_FALSE(main->isDestroyed());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandWhileRemapping,
    ::testing::Values(
        CommandCase{"StopMenu", [](auto& w) { menu(w, kMenuStop); }, false, true},
        CommandCase{"StopButton", [](auto& w) { EXPECT_TRUE(w.click(chrome::kStopButton)); }, false,
                    true},
        CommandCase{"StartMenuAgain", [](auto& w) { menu(w, kMenuStart); }, true, true},
        CommandCase{"PauseWhileTyping", [](auto& w) { menu(w, engine::kPauseWhileTypingMenuItem); },
                    true, true},
        CommandCase{"KeySettings", [](auto& w) { menu(w, kMenuKeySettings); }, false, true},
        CommandCase{"KeyEnhancement", [](auto& w) { menu(w, kMenuKeyEnhancement); }, false, true},
        CommandCase{"Refresh", [](auto& w) { menu(w, kMenuRefresh); }, true, true},
        CommandCase{"OpacityUp", [](auto& w) { menu(w, kMenuOpacityUp); }, true, true},
        CommandCase{"OpacityDown", [](auto& w) { menu(w, kMenuOpacityDown); }, true, true},
        CommandCase{"Help", [](auto& w) { menu(w, kMenuHelp); }, true, true},
        CommandCase{"About", [](auto& w) { menu(w, kMenuAbout); }, true, true},
        CommandCase{"MinimiseToTray", [](auto& w) { menu(w, kMenuMinimiseToTray); }, false, false},
        CommandCase{"MinimiseButton", [](auto& w) { EXPECT_TRUE(w.click(kMinimiseButton)); }, false,
                    true},
        CommandCase{"MenuTab", [](auto& w) { EXPECT_TRUE(w.click(kMenuTab)); }, true, true},
        CommandCase{"ShowMainWindow", [](auto& w) { menu(w, kTrayMenuShow); }, true, true}),
    [](const auto& row) { return std::string(row.param.label); });

class Commands : public ShellFixture {};

// From the waiting state of a fresh start, the menu command and the button start alike.
class StartFromWaiting : public ShellFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(StartFromWaiting, TurnsRemapModeOn) {
    givenBindings(distinctBindings());
    launch();
    GetParam().run(*main);
    expectRemapOn();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartFromWaiting,
    ::testing::Values(CommandCase{"StartMenu", [](auto& w) { menu(w, kMenuStart); }, true, true},
                      CommandCase{"StartButton",
                                  [](auto& w) { EXPECT_TRUE(w.click(chrome::kStartButton)); }, true,
                                  true}),
    [](const auto& row) { return std::string(row.param.label); });

// Another program holds B (attack's neighbour "跳跃", key2) and F (skill A, key6): remap mode
// starts with the other keys, the status bar says keys are missing, and the player is told
// which, once for the same keys.
TEST_F(Commands, KeysAnotherProgramHoldsAreNamedOnceAndTheOtherKeysStillRemap) {
    givenBindings(distinctBindings());
    ASSERT_TRUE(fake.input.takeByOtherProgram(0x42));
    ASSERT_TRUE(fake.input.takeByOtherProgram(0x46));
    launch();
    main->chooseMenu(kMenuStart);

    EXPECT_EQ(fake.input.activeRegistrationCount(), 12u);
    EXPECT_EQ(main->statusText(chrome::kStatusBar, 1), chrome::kRemapKeysTakenText);
    EXPECT_EQ(main->caption(), kOnCaption);
    ASSERT_EQ(fake.desktop.messages().size(), 1u);
    EXPECT_EQ(fake.desktop.messages()[0].text, "以下按键已被其他程序占用：B、F");

    main->chooseMenu(kMenuStop);
    main->chooseMenu(kMenuStart);
    EXPECT_EQ(fake.desktop.messages().size(), 1u) << "the same keys are not told again";

    fake.input.setFocus("game");
    fake.input.pressPhysicalKey(0x41);  // attack
    const auto received = fake.input.receivedBy("game");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].key, engine::kKeyAttack);
    EXPECT_TRUE(received[0].down);
}

TEST_F(Commands, KeySettingsStopsRemapModeBeforeItsWindowAppearsWithoutWaiting) {
    launchRemapping();
    main->chooseMenu(kMenuKeySettings);
    ASSERT_NE(keySettingsWindow(), nullptr);
    EXPECT_FALSE(keySettingsWindow()->wasModal());
    EXPECT_LT(step(mainStep("status 1 已经取消改键")), step("settings.keys create"));
    EXPECT_EQ(keySettingsWindow()->hotkeyValue("key1"), 0x41) << "it shows what the file holds";
}

TEST_F(Commands, KeyEnhancementStopsRemapModeThenShowsItsWindowAndWritesOn) {
    launchRemapping();
    main->chooseMenu(kMenuKeyEnhancement);
    ASSERT_NE(enhancementWindow(), nullptr);
    EXPECT_TRUE(enhancementWindow()->isVisible());
    EXPECT_EQ(createdCount(enhancement::kKeyEnhancementWindowName), 1) << "shown, not made anew";
    const std::size_t shown = step("enhancement.window show");
    EXPECT_LT(step(mainStep("status 1 已经取消改键")), shown);
    EXPECT_LT(shown, step(mainStep("status 3 ON")));
    EXPECT_EQ(main->statusText(chrome::kStatusBar, kEnhancementStatusPart), "ON");
}

TEST_F(Commands, ClosingTheKeyEnhancementWindowWritesOffIntoPartThree) {
    launch();
    main->chooseMenu(kMenuKeyEnhancement);
    EXPECT_TRUE(enhancementWindow()->click(enhancement::kCloseWindowButton));
    EXPECT_FALSE(enhancementWindow()->isVisible());
    EXPECT_EQ(main->statusText(chrome::kStatusBar, kEnhancementStatusPart), "OFF");
    EXPECT_EQ(main->statusText(chrome::kStatusBar, 1), chrome::kRemapOffText);
}

TEST_F(Commands, RefreshNavigatesTheGamePaneToTheGamePageAgain) {
    launch();
    const auto before = main->browserNavigations();
    main->setBrowserAddress(kGamePane, "https://elsewhere.example/");
    main->chooseMenu(kMenuRefresh);
    EXPECT_EQ(main->browserAddress(kGamePane), kGamePage);
    ASSERT_EQ(main->browserNavigations().size(), before.size() + 2);
    EXPECT_EQ(main->browserNavigations().back(), kGamePage);
    EXPECT_EQ(main->browserAddress(kTickerPane), kTickerPage) << "the other panes stay";
}

TEST_F(Commands, HelpOpensModallyWhileRemapModeStaysOn) {
    launchRemapping();
    std::size_t registeredDuringHelp = 0;
    fake.windows.setModalHandler([&](fake::FakeWindow& help) {
        EXPECT_EQ(help.spec().name, kHelpWindowName);
        EXPECT_EQ(help.opacity(), 240);
        registeredDuringHelp = fake.input.activeRegistrationCount();
    });
    main->chooseMenu(kMenuHelp);
    EXPECT_EQ(createdCount(kHelpWindowName), 2);
    EXPECT_EQ(registeredDuringHelp, 14u);
    EXPECT_EQ(main->opacity(), 255);
}

TEST_F(Commands, AboutOpensTheMakersSiteAndNoWindow) {
    launch();
    const std::size_t windowsBefore = fake.windows.createdNames().size();
    main->chooseMenu(kMenuAbout);
    EXPECT_THAT(fake.desktop.openedAddresses(), ElementsAre(kMakerSite));
    EXPECT_EQ(fake.windows.createdNames().size(), windowsBefore);
}

TEST_F(Commands, MenuTabPopsUpTheMainMenu) {
    launch();
    EXPECT_TRUE(main->click(kMenuTab));
    EXPECT_THAT(main->poppedUpMenus(), ElementsAre("主菜单"));
}

TEST_F(Commands, ABoundKeyPressedWhileRemappingReachesTheFocusedWindowAsTheGameKey) {
    launchRemapping();
    fake.input.pressPhysicalKey(0x41);  // key1, attack
    std::vector<std::pair<HotkeyValue, bool>> received;
    for (const auto& event : fake.input.receivedBy(kGameFocus))
        received.emplace_back(event.key, event.down);
    EXPECT_THAT(received, ElementsAre(std::pair{engine::kKeyAttack, true},
                                      std::pair{engine::kKeyAttack, false}));
}

TEST_F(Commands, AfterStopTheSameKeyReachesTheGameAsItself) {
    launchRemapping();
    main->chooseMenu(kMenuStop);
    fake.input.pressPhysicalKey(0x41);
    std::vector<HotkeyValue> keys;
    for (const auto& event : fake.input.receivedBy(kGameFocus)) keys.push_back(event.key);
    EXPECT_THAT(keys, ElementsAre(0x41, 0x41));
}

}  // namespace
}  // namespace km::shell::test

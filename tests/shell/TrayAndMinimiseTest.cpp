#include "ShellFixture.h"

namespace km::shell::test {
namespace {

using platform::ShowState;
using ::testing::ElementsAre;

class Tray : public ShellFixture {};

TEST_F(Tray, MinimiseToTrayHidesPlacesTheIconWithTheCaptionOfThatMomentThenStops) {
    launchRemapping();
    main->chooseMenu(kMenuMinimiseToTray);
    EXPECT_FALSE(main->isVisible());
    EXPECT_THAT(main->trayTips(), ElementsAre(kOnCaption));
    expectRemapOff();
    EXPECT_LT(step(mainStep("hide")), step(mainStep(std::string("caption ") + kOffCaption)));
}

TEST_F(Tray, ShowingAgainKeepsTheIconAndALaterMinimisePlacesItWithTheNewCaption) {
    launchRemapping();
    main->chooseMenu(kMenuMinimiseToTray);
    main->tray(platform::kTrayDoubleClick);
    EXPECT_EQ(main->trayTips().size(), 1u) << "showing does not touch the icon";
    main->chooseMenu(kMenuMinimiseToTray);
    EXPECT_THAT(main->trayTips(), ElementsAre(kOnCaption, kOffCaption));
}

TEST_F(Tray, DoubleClickShowsTheWindowAndRestoresItWithoutRestartingRemapMode) {
    launchRemapping();
    main->chooseMenu(kMenuMinimiseToTray);
    main->tray(platform::kTrayDoubleClick);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->showState(), ShowState::Normal);
    EXPECT_LT(step(mainStep("show")), steps().size());
    expectRemapOff();
}

TEST_F(Tray, DoubleClickAlsoBringsBackAMinimisedWindow) {
    launch();
    EXPECT_TRUE(main->click(kMinimiseButton));
    ASSERT_EQ(main->showState(), ShowState::Minimized);
    main->tray(platform::kTrayDoubleClick);
    EXPECT_EQ(main->showState(), ShowState::Normal);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(Tray, ShowMainWindowFromTheTrayMenuShowsAndRestores) {
    launch();
    main->chooseMenu(kMenuMinimiseToTray);
    main->chooseMenu(kTrayMenuShow);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->showState(), ShowState::Normal);
    EXPECT_EQ(main->trayTips().size(), 1u);
}

TEST_F(Tray, RightClickPopsUpTheTrayMenuWhateverTheWindowsState) {
    launch();
    main->tray(platform::kTrayRightClick);
    main->chooseMenu(kMenuMinimiseToTray);
    main->tray(platform::kTrayRightClick);
    EXPECT_THAT(main->poppedUpMenus(), ElementsAre("托盘菜单", "托盘菜单"));
    EXPECT_FALSE(main->isVisible()) << "the pop-up does not show the window";
}

class TrayOtherKinds : public ShellFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TrayOtherKinds, AreIgnored) {
    launch();
    main->chooseMenu(kMenuMinimiseToTray);
    const auto logBefore = main->log();
    main->tray(GetParam());
    EXPECT_TRUE(main->poppedUpMenus().empty());
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->log(), logBefore);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TrayOtherKinds, ::testing::Values(0, 1, 4, 5, 515));

class Minimise : public ShellFixture {};

TEST_F(Minimise, ButtonStopsRemapModeThenMinimises) {
    launchRemapping();
    EXPECT_TRUE(main->click(kMinimiseButton));
    EXPECT_EQ(main->showState(), ShowState::Minimized);
    expectRemapOff();
    const auto& log = main->log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "minimise") << "remap mode is stopped first";
    EXPECT_TRUE(main->trayTips().empty()) << "an ordinary minimise places no tray icon";
}

}  // namespace
}  // namespace km::shell::test

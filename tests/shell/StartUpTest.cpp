#include "ShellFixture.h"
#include "chrome/WindowChrome.h"
#include "shell/WebAddresses.h"

namespace km::shell::test {
namespace {

using platform::Rect;
using ::testing::ElementsAre;

struct ScreenCase {
    int screenWidth;
    int expectedLeft;
};

class StartUpOnScreen : public ShellFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(StartUpOnScreen, CentresTheWindowWithItsMenuBarAboveTheScreen) {
    fake.desktop.setScreenSize({GetParam().screenWidth, 768});
    launch();
    EXPECT_EQ(main->bounds(""), (Rect{GetParam().expectedLeft, -20, 950, 688}));
}

INSTANTIATE_TEST_SUITE_P(Widths, StartUpOnScreen,
                         ::testing::Values(ScreenCase{1366, 208}, ScreenCase{1365, 207},
                                           ScreenCase{800, -75}));

class StartUp : public ShellFixture {};

TEST_F(StartUp, PlacesThePanesTheButtonBarAndTheCornerControls) {
    launch();
    EXPECT_EQ(main->bounds(kGamePane), (Rect{-20, -18, 1020, 580}));
    EXPECT_EQ(main->bounds(kButtonBar), (Rect{842, 562, 108, 56}));
    EXPECT_EQ(main->bounds(kAdvertGroup), (Rect{107, 562, 736, 88}));
    EXPECT_EQ(main->bounds(kTickerGroup), (Rect{384, 648, 182, 16}));
    EXPECT_EQ(main->bounds(kMenuTab), (Rect{932, 0, 18, 51}));
    EXPECT_EQ(main->bounds(kMinimiseButton), (Rect{935, 0, 15, 15}));
}

TEST_F(StartUp, AppliesTheSlidersOpacityOnceAndShowsTheWindowInTheWaitingState) {
    givenBindings(distinctBindings());
    launch();
    EXPECT_THAT(main->opacityWrites(), ElementsAre(255));
    EXPECT_EQ(main->sliderPosition(chrome::kOpacitySlider), 255);
    EXPECT_FALSE(main->isUnitVisible(chrome::kOpacitySlider));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->caption(), "Vantorel V2.1版");
    EXPECT_EQ(main->statusText(chrome::kStatusBar, 1), "等待改键中...");
    EXPECT_TRUE(main->isEnabled(chrome::kStartButton));
    EXPECT_FALSE(main->isEnabled(chrome::kStopButton));
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u) << "remap mode never starts by itself";
}

TEST_F(StartUp, ThePanesLoadTheirStartPages) {
    launch();
    EXPECT_EQ(main->browserAddress(kGamePane), kGamePage);
    EXPECT_EQ(main->browserAddress(kTickerPane), kTickerPage);
    EXPECT_EQ(main->browserAddress(kAdvertPane), kAdvertPage);
}

TEST_F(StartUp, OpacityIsSetBeforeTheWindowIsShown) {
    launch();
    EXPECT_LT(step(mainStep("opacity 255")), step(mainStep("show")));
}

TEST_F(StartUp, ThemedLookOneForTheMainWindowThenTwoForEnhancementAndHelp) {
    launch();
    EXPECT_THAT(fake.desktop.themedLooks(), ElementsAre(1, 2, 2));
}

TEST_F(StartUp, KeyEnhancementWindowIsCreatedHiddenBeforeTheHelpWindowOpens) {
    bool enhancementHiddenDuringHelp = false;
    bool mainShownDuringHelp = false;
    bool launchReturnedDuringHelp = true;
    fake.windows.setModalHandler([&](fake::FakeWindow& modal) {
        EXPECT_EQ(modal.spec().name, kHelpWindowName);
        fake::FakeWindow* enhancement = enhancementWindow();
        enhancementHiddenDuringHelp = enhancement != nullptr && !enhancement->isVisible();
        fake::FakeWindow* shown = fake.windows.find(kMainWindowName);
        mainShownDuringHelp = shown != nullptr && shown->isVisible();
        launchReturnedDuringHelp = app != nullptr;
    });
    launch();
    EXPECT_TRUE(enhancementHiddenDuringHelp);
    EXPECT_TRUE(mainShownDuringHelp);
    EXPECT_FALSE(launchReturnedDuringHelp) << "start-up completes only when help has closed";
    EXPECT_LT(step("enhancement.window create"), step(std::string(kHelpWindowName) + " create"));
}

TEST_F(StartUp, EndsWithTheHelpWindowOpenedModallyToTheMainWindowAndClosedAgain) {
    const platform::Window* helpOwner = nullptr;
    bool wasModal = false;
    fake.windows.setModalHandler([&](fake::FakeWindow& modal) {
        helpOwner = modal.owner();
        wasModal = modal.wasModal();
    });
    launch();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(helpOwner, &app->window());
    EXPECT_EQ(createdCount(kHelpWindowName), 1);
    EXPECT_EQ(fake.windows.find(kHelpWindowName), nullptr);
    const std::string help = kHelpWindowName;
    const std::size_t modal = step(help + " modal");
    const std::vector<std::string> all = steps();
    ASSERT_LT(modal, all.size());
    EXPECT_THAT(std::vector(all.begin() + static_cast<std::ptrdiff_t>(modal), all.end()),
                ElementsAre(help + " modal", help + " destroy"))
        << "the help window is the last thing start-up opens, and only its closing follows";
}

TEST_F(StartUp, TheKeyEnhancementWindowStaysHiddenAfterStartUp) {
    launch();
    ASSERT_NE(enhancementWindow(), nullptr);
    EXPECT_FALSE(enhancementWindow()->isVisible());
    EXPECT_EQ(main->statusText(chrome::kStatusBar, kEnhancementStatusPart), "");
}

TEST_F(StartUp, RunKeymapperRunsTheLoopAndLeavesByTheOrdinaryExit) {
    EXPECT_EQ(runKeymapper(fake.platform), 0);
    EXPECT_EQ(createdCount(kMainWindowName), 1);
    EXPECT_EQ(createdCount(kHelpWindowName), 1);
    EXPECT_THAT(fake.desktop.openedAddresses(), ElementsAre(kMakerSite));
    EXPECT_TRUE(fake.windows.quitRequested());
}

TEST_F(StartUp, TidiesWhatKilledSavesLeftBesideBothSettingsFiles) {
    launch();
    EXPECT_EQ(fake.files.tidiedPaths(),
              (std::set<std::string, std::less<>>{"/prog/KeySetting.hh", "/prog/mykey.ini"}));
}

}  // namespace
}  // namespace km::shell::test

#include "ShellFixture.h"
#include "engine/GameKeys.h"
#include "timeline/KeyTimelineWindow.h"
#include "timeline/TimelineDrawing.h"

namespace km::shell::test {
namespace {

using namespace std::chrono_literals;

constexpr HotkeyValue kJumpKickTrigger = 0x43;  // slot 3 holds C
constexpr HotkeyValue kMacroTrigger = 0x31;     // the key 1

platform::PageKey pageKey(HotkeyValue key, bool down, platform::MonotonicTime at) {
    return {key, down, at};
}

bool hasText(const platform::Drawing& drawing, const std::string& text) {
    return std::any_of(drawing.texts.begin(), drawing.texts.end(),
                       [&](const auto& drawn) { return drawn.text == text; });
}

class KeyTimelineWindowTest : public ShellFixture {
  protected:
    fake::FakeWindow* timelineWindow() const {
        return fake.windows.find(timeline::kTimelineWindowName);
    }
    const timeline::KeyTimeline& recorded() const { return app->keyTimeline().timeline(); }
};

TEST_F(KeyTimelineWindowTest, MenuItemF9OpensTheModelessWindowWhichHidesWhenClosed) {
    launch();
    main->chooseMenu(timeline::kTimelineMenuItem);
    fake::FakeWindow* window = timelineWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->wasModal());
    EXPECT_EQ(window->caption(), "按键时间线");
    const platform::Rect area = fake.desktop.workArea();
    EXPECT_EQ(window->bounds(""),
              (platform::Rect{area.left, area.top + area.height - 260, 480, 260}));
    EXPECT_TRUE(hasText(window->drawing(timeline::kTimelinePlot), timeline::kNoCombinationText));
    window->closeBox();
    EXPECT_FALSE(window->isDestroyed());
    EXPECT_FALSE(window->isVisible());
    main->chooseMenu(timeline::kTimelineMenuItem);
    EXPECT_EQ(timelineWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

// The press is answered on the input thread at once; the plan reaches the window only when the
// user-interface thread runs what was posted to it, and the page's keys are paired with it.
TEST_F(KeyTimelineWindowTest, TheJumpKicksPlanArrivesByTheUiQueueAndPairsWithThePagesKeys) {
    launchRemapping();
    main->chooseMenu(timeline::kTimelineMenuItem);
    const platform::MonotonicTime pressed = fake.scheduler.now();
    fake.input.pressPhysicalKey(kJumpKickTrigger);
    ASSERT_FALSE(fake.input.receivedBy(kGameFocus).empty());
    EXPECT_EQ(fake.input.receivedBy(kGameFocus).front().key, engine::kKeyJump);
    EXPECT_FALSE(recorded().hasCombination());  // nothing waited for the window

    fake.ui.runPosted();
    ASSERT_TRUE(recorded().hasCombination());
    fake.scheduler.runAll();
    fake::FakeWindow& game = *main;
    game.pageKey(shell::kGamePane, pageKey(engine::kKeyJump, true, pressed + 1ms));
    game.pageKey(shell::kGamePane, pageKey(engine::kKeyJump, false, pressed + 3ms));
    game.pageKey(shell::kGamePane, pageKey(0x41, true, pressed + 20ms));  // the player's A
    game.pageKey(shell::kGamePane, pageKey(engine::kKeyAttack, true, pressed + 62ms));
    game.pageKey(shell::kGamePane, pageKey(engine::kKeyAttack, false, pressed + 64ms));
    game.pageKey(shell::kGamePane, pageKey(0x41, false, pressed + 90ms));
    game.pageKey(shell::kGamePane, pageKey(engine::kKeyAttack, true, pressed + 351ms));
    const platform::Drawing before = timelineWindow()->drawing(timeline::kTimelinePlot);
    EXPECT_FALSE(hasText(before, "3. C  计划 350  收到 351  相差 +1 ms  未松开"));  // drawn later
    fake.scheduler.runAll();

    const platform::Drawing drawing = timelineWindow()->drawing(timeline::kTimelinePlot);
    EXPECT_TRUE(hasText(drawing, "1. X  计划 0  收到 1  相差 +1 ms"));
    EXPECT_TRUE(hasText(drawing, "2. C  计划 50  收到 62  相差 +12 ms"));
    EXPECT_TRUE(hasText(drawing, "3. C  计划 350  收到 351  相差 +1 ms  未松开"));
    const auto players =
        std::count_if(drawing.rects.begin(), drawing.rects.end(),
                      [](const auto& r) { return r.fill == timeline::kPlayersBarColour; });
    EXPECT_EQ(players, 1);
}

TEST_F(KeyTimelineWindowTest, WhileClosedOnlyTheLastCombinationIsKeptAndShownWhenOpened) {
    launchRemapping();
    fake.input.pressPhysicalKey(kJumpKickTrigger);
    fake.scheduler.runAll();
    fake.input.pressPhysicalKey(0x41);  // slot 1: attack, a tap of C
    fake.ui.runPosted();
    fake.scheduler.runAll();
    EXPECT_EQ(timelineWindow(), nullptr);
    ASSERT_TRUE(recorded().hasCombination());
    EXPECT_EQ(recorded().view().lines.size(), 1u);
    main->chooseMenu(timeline::kTimelineMenuItem);
    EXPECT_TRUE(
        hasText(timelineWindow()->drawing(timeline::kTimelinePlot), "1. C  计划 0  未收到"));
}

TEST_F(KeyTimelineWindowTest, AMacrosTenStepsArePlannedAtItsDelay) {
    launch();
    main->chooseMenu(kMenuKeyEnhancement);
    fake::FakeWindow& macros = *enhancementWindow();
    macros.userSetsHotkey("热键1", kMacroTrigger);
    for (int s = 1; s <= 10; ++s) macros.userSetsHotkey("热键1_" + std::to_string(s), 0x40 + s);
    macros.setText(enhancement::kDelayBox, "50");
    macros.fire(enhancement::kDelayBox, platform::Event::ValueChanged);
    ASSERT_TRUE(macros.click(enhancement::kRunButton));
    fake.input.pressPhysicalKey(kMacroTrigger);
    fake.ui.runPosted();
    const timeline::TimelineView view = recorded().view();
    ASSERT_EQ(view.lines.size(), 10u);
    for (std::size_t step = 0; step < 10; ++step) {
        EXPECT_EQ(view.lines[step].key, static_cast<HotkeyValue>(0x41 + step));
        EXPECT_EQ(view.lines[step].plannedMs, 50.0 * static_cast<double>(step));
    }
}

}  // namespace
}  // namespace km::shell::test

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "timeline/KeyTimeline.h"

namespace km::timeline {
namespace {

using namespace std::chrono_literals;

constexpr HotkeyValue kX = 0x58;
constexpr HotkeyValue kC = 0x43;
constexpr HotkeyValue kA = 0x41;
constexpr platform::MonotonicTime kPressed = 10s;

// The jump kick: X, C 50 ms later, C 300 ms after that.
engine::CombinationPlan jumpKick() {
    const std::vector<engine::KeyStep> steps{
        engine::KeyStep::tap(kX, 50ms), engine::KeyStep::tap(kC, 300ms), engine::KeyStep::tap(kC)};
    return engine::planOf(kPressed, steps);
}

platform::PageKey down(HotkeyValue key, double ms) {
    return {key, true,
            kPressed + std::chrono::duration_cast<platform::MonotonicTime>(
                           std::chrono::duration<double, std::milli>(ms))};
}
platform::PageKey up(HotkeyValue key, double ms) {
    platform::PageKey event = down(key, ms);
    event.down = false;
    return event;
}

const KeyRow* rowOf(const TimelineView& view, HotkeyValue key) {
    for (const KeyRow& row : view.rows)
        if (row.key == key) return &row;
    return nullptr;
}

TEST(CombinationPlanTest, EachStepIsPlannedAtTheWaitsBeforeIt) {
    const engine::CombinationPlan plan = jumpKick();
    EXPECT_EQ(plan.pressed, kPressed);
    ASSERT_EQ(plan.steps.size(), 3u);
    EXPECT_EQ(plan.steps[0].at, 0ms);
    EXPECT_EQ(plan.steps[1].at, 50ms);
    EXPECT_EQ(plan.steps[2].at, 350ms);
    EXPECT_EQ(plan.steps[2].sent()[0], kC);
}

struct PairingCase {
    const char* name;
    std::vector<platform::PageKey> received;
    std::vector<std::optional<double>> stepsReceivedAt;  // per step, in step order
    std::vector<bool> stepsReleased;
    std::vector<ReceivedBar> playersBars;  // the player's own keys, in the order received
    HotkeyValue playersKey = 0;
};

void PrintTo(const PairingCase& c, std::ostream* out) {
    *out << c.name;
}

class Pairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(Pairing, EachStepTakesItsKeyDownAndWhatIsLeftIsThePlayers) {
    const PairingCase& c = GetParam();
    KeyTimeline timeline;
    timeline.start(jumpKick());
    for (const platform::PageKey& key : c.received) EXPECT_TRUE(timeline.receive(key));
    const TimelineView view = timeline.view();
    ASSERT_EQ(view.lines.size(), c.stepsReceivedAt.size());
    for (std::size_t step = 0; step < view.lines.size(); ++step) {
        SCOPED_TRACE(step + 1);
        EXPECT_EQ(view.lines[step].step, step + 1);
        EXPECT_EQ(view.lines[step].receivedMs.has_value(), c.stepsReceivedAt[step].has_value());
        if (c.stepsReceivedAt[step] && view.lines[step].receivedMs) {
            EXPECT_NEAR(*view.lines[step].receivedMs, *c.stepsReceivedAt[step], 1e-6);
        }
        EXPECT_EQ(view.lines[step].released, c.stepsReleased[step]);
    }
    // The combination's keys come first, in plan order, with a planned mark per step.
    ASSERT_GE(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].key, kX);
    EXPECT_EQ(view.rows[1].key, kC);
    EXPECT_EQ(view.rows[1].plannedMs, (std::vector<double>{50, 350}));
    std::vector<ReceivedBar> players;
    for (const KeyRow& row : view.rows)
        for (const ReceivedBar& bar : row.bars)
            if (!bar.ours) players.push_back(bar);
    EXPECT_EQ(players, c.playersBars);
    if (c.playersKey != 0) {
        const KeyRow* row = rowOf(view, c.playersKey);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->plannedMs.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    KeyTimelineTest, Pairing,
    ::testing::Values(
        PairingCase{"OnTime",
                    {down(kX, 1), up(kX, 3), down(kC, 51), up(kC, 53), down(kC, 351), up(kC, 353)},
                    {1.0, 51.0, 351.0},
                    {true, true, true},
                    {}},
        PairingCase{
            "ALateStepIsPairedWithItsLateKeyDown",
            {down(kX, 1), up(kX, 3), down(kC, 130), up(kC, 132), down(kC, 352), up(kC, 354)},
            {1.0, 130.0, 352.0},
            {true, true, true},
            {}},
        PairingCase{"AMissingKeyUpLeavesTheBarOpen",
                    {down(kX, 1), up(kX, 3), down(kC, 51), down(kC, 80), up(kC, 90), down(kC, 351)},
                    {1.0, 51.0, 351.0},
                    {true, true, false},
                    {}},
        PairingCase{"AnotherKeyThePlayerPressedIsHisOwn",
                    {down(kX, 1), down(kA, 20), up(kX, 3), down(kC, 51), up(kC, 53), up(kA, 200),
                     down(kC, 351), up(kC, 353)},
                    {1.0, 51.0, 351.0},
                    {true, true, true},
                    {ReceivedBar{20, 200, false}},
                    kA},
        PairingCase{"TheSameKeyPressedBeforeItsStepIsThePlayers",
                    {down(kX, 1), up(kX, 3), down(kC, 20), up(kC, 25), down(kC, 51), up(kC, 53),
                     down(kC, 200), up(kC, 210), down(kC, 351), up(kC, 353)},
                    {1.0, 51.0, 351.0},
                    {true, true, true},
                    {ReceivedBar{20, 25, false}, ReceivedBar{200, 210, false}}},
        PairingCase{"AStepThatNeverCameIsMissing",
                    {down(kX, 1), up(kX, 3), down(kC, 51), up(kC, 53)},
                    {1.0, 51.0, std::nullopt},
                    {true, true, false},
                    {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(KeyTimelineTest, KeysOutsideTheCombinationAreDroppedAsTheyCome) {
    KeyTimeline timeline;
    EXPECT_FALSE(timeline.receive(down(kA, 0)));  // no combination yet
    timeline.start(jumpKick());
    EXPECT_FALSE(timeline.receive(down(kA, -500)));
    EXPECT_TRUE(timeline.receive(down(kA, 600)));
    EXPECT_FALSE(timeline.receive(up(kA, 900)));  // past the last step and its tail
    EXPECT_EQ(timeline.receivedCount(), 1u);
}

TEST(KeyTimelineTest, ANewCombinationReplacesTheLastWithWhatWasReceivedForIt) {
    KeyTimeline timeline;
    timeline.start(jumpKick());
    EXPECT_TRUE(timeline.receive(down(kX, 1)));
    engine::CombinationPlan attack =
        engine::planOf(kPressed + 2s, std::vector<engine::KeyStep>{engine::KeyStep::tap(kA)});
    timeline.start(attack);
    EXPECT_EQ(timeline.receivedCount(), 0u);
    const TimelineView view = timeline.view();
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].key, kA);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_FALSE(view.lines[0].receivedMs.has_value());
}

TEST(KeyTimelineTest, EveryKeyOfAChordHasItsLineAndEmptyStepsNone) {
    KeyTimeline timeline;
    timeline.start(
        engine::planOf(kPressed, std::vector<engine::KeyStep>{engine::KeyStep::tap(0, 100ms),
                                                              engine::KeyStep::chord(0x27, kC)}));
    EXPECT_TRUE(timeline.receive(down(0x27, 101)));
    EXPECT_TRUE(timeline.receive(down(kC, 101)));
    const TimelineView view = timeline.view();
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0].step, 2u);
    EXPECT_EQ(view.lines[0].key, 0x27);
    EXPECT_EQ(view.lines[1].key, kC);
    EXPECT_EQ(view.lines[1].plannedMs, 100);
    EXPECT_TRUE(view.lines[1].receivedMs.has_value());
}

}  // namespace
}  // namespace km::timeline

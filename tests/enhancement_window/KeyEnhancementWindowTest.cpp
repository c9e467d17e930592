#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "enhancement/KeyEnhancementWindow.h"
#include "platform/fake/FakePlatform.h"

namespace km::enhancement {
namespace {

using fake::FakeWindow;
using fake::ShownMessage;
using platform::Rect;
using platform::Rgb;
using platform::UnitKind;
using platform::UnitSpec;
using namespace std::chrono_literals;

constexpr char kPath[] = "/prog/mykey.ini";

platform::WindowSpec ownerSpec() {
    platform::WindowSpec spec;
    spec.name = "main";
    return spec;
}

class KeyEnhancementWindowTest : public testing::Test {
  protected:
    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> owner = fake.windows.create(ownerSpec(), nullptr);
    std::vector<std::string> indicator;
    KeyEnhancementWindow enhancement{fake.platform, owner.get(), [this](std::string_view text) {
                                         indicator.emplace_back(text);
                                     }};

    void SetUp() override { enhancement.createHidden(); }

    FakeWindow& live() {
        FakeWindow* found = fake.windows.find(kKeyEnhancementWindowName);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::vector<HotkeyValue> triggers() {
        std::vector<HotkeyValue> values;
        for (int m = 1; m <= kMacroCount; ++m) values.push_back(live().hotkeyValue(macroName(m)));
        return values;
    }
    std::vector<HotkeyValue> steps() {
        std::vector<HotkeyValue> values;
        for (int m = 1; m <= kMacroCount; ++m) {
            for (int s = 1; s <= kStepsPerMacro; ++s) {
                values.push_back(live().hotkeyValue(stepName(m, s)));
            }
        }
        return values;
    }
    std::optional<std::string> item(const std::string& section, const std::string& key) const {
        return fake.ini.readItem(kPath, section, key);
    }
};

// ---- Layout -------------------------------------------------------------------------------

TEST_F(KeyEnhancementWindowTest, WindowIsABorderlessPanelWithoutATaskbarButton) {
    const FakeWindow& window = live();
    EXPECT_EQ(window.caption(), "一键等于多键");
    EXPECT_EQ(window.spec().frame, platform::Frame::Borderless);
    EXPECT_FALSE(window.spec().taskbarButton);
    EXPECT_EQ(window.spec().outerSize, (platform::Size{532, 227}));
    EXPECT_EQ(window.owner(), owner.get());
}

TEST_F(KeyEnhancementWindowTest, HoldsOneHundredSeventeenUniquelyNamedUnitsOfTheDesignersKinds) {
    std::map<UnitKind, int> kinds;
    std::set<std::string> names;
    for (const UnitSpec& unit : live().spec().units) {
        ++kinds[unit.kind];
        EXPECT_TRUE(names.insert(unit.name).second) << unit.name;
    }
    EXPECT_EQ(names.size(), 117u);
    EXPECT_EQ(kinds, (std::map<UnitKind, int>{{UnitKind::Label, 56},
                                              {UnitKind::Button, 5},
                                              {UnitKind::EditBox, 1},
                                              {UnitKind::HotkeyBox, 55}}));
}

struct UnitCase {
    const char* name;
    UnitKind kind;
    Rect rect;
    const char* caption;
};

TEST_F(KeyEnhancementWindowTest, UnitsStandWhereTheDesignerPutThemWithTheirCaptions) {
    const std::vector<UnitCase> cases = {
        {"按钮5", UnitKind::Button, {452, 4, 56, 20}, "关闭窗口"},
        {"标签55", UnitKind::Label, {17, 19, 40, 16}, "主热键"},
        {"标签56", UnitKind::Label, {250, 20, 64, 16}, "被代替的键"},
        {"热键1", UnitKind::HotkeyBox, {16, 39, 32, 16}, ""},
        {"热键2", UnitKind::HotkeyBox, {16, 63, 32, 16}, ""},
        {"热键3", UnitKind::HotkeyBox, {15, 87, 32, 16}, ""},
        {"热键5", UnitKind::HotkeyBox, {15, 135, 32, 16}, ""},
        {"标签1", UnitKind::Label, {53, 44, 8, 8}, "="},
        {"标签5", UnitKind::Label, {53, 139, 8, 8}, "="},
        {"热键1_1", UnitKind::HotkeyBox, {63, 39, 32, 16}, ""},
        {"热键2_10", UnitKind::HotkeyBox, {488, 63, 32, 16}, ""},
        {"热键3_1", UnitKind::HotkeyBox, {62, 87, 32, 16}, ""},
        {"热键5_10", UnitKind::HotkeyBox, {487, 135, 32, 16}, ""},
        {"标签10", UnitKind::Label, {99, 43, 8, 8}, "→"},
        {"标签50", UnitKind::Label, {476, 46, 8, 8}, "→"},
        {"标签6", UnitKind::Label, {99, 43 + 95, 8, 8}, "→"},
        {"标签46", UnitKind::Label, {476, 46 + 95, 8, 8}, "→"},
        {"标签51", UnitKind::Label, {12, 158, 56, 16}, "设置间隔"},
        {"延迟", UnitKind::EditBox, {68, 156, 57, 16}, "10"},
        {"标签52", UnitKind::Label, {131, 158, 24, 16}, "毫秒"},
        {"按钮2", UnitKind::Button, {156, 153, 87, 20}, "读取上次配置"},
        {"按钮1", UnitKind::Button, {249, 153, 66, 20}, "保存配置"},
        {"按钮3", UnitKind::Button, {323, 153, 48, 20}, "执行"},
        {"按钮4", UnitKind::Button, {379, 153, 48, 20}, "停止"},
        {"标签53", UnitKind::Label, {440, 159, 80, 16}, "1秒=1000毫秒"},
        {"标签54", UnitKind::Label, {13, 180, 500, 39}, nullptr},
    };
    std::map<std::string, const UnitSpec*> byName;
    for (const UnitSpec& unit : live().spec().units) byName[unit.name] = &unit;
    for (const UnitCase& c : cases) {
        ASSERT_TRUE(byName.contains(c.name)) << c.name;
        const UnitSpec& unit = *byName[c.name];
        EXPECT_EQ(unit.kind, c.kind) << c.name;
        EXPECT_EQ(live().bounds(c.name), c.rect) << c.name;
        if (c.caption != nullptr) {
            EXPECT_EQ(unit.caption, c.caption) << c.name;
        }
    }
}

TEST_F(KeyEnhancementWindowTest, HeadingsHintAndWarningCarryTheirColoursAndTheWarningWraps) {
    const std::map<std::string, std::optional<Rgb>> colours = {
        {"标签55", Rgb{0, 255, 0}}, {"标签56", Rgb{0, 128, 0}}, {"标签53", Rgb{255, 0, 0}},
        {"标签54", Rgb{128, 0, 0}}, {"标签1", std::nullopt},    {"标签51", std::nullopt},
    };
    const UnitSpec* warning = nullptr;
    for (const UnitSpec& unit : live().spec().units) {
        if (colours.contains(unit.name)) {
            EXPECT_EQ(unit.textColor, colours.at(unit.name)) << unit.name;
        }
        if (unit.name == "标签54") warning = &unit;
    }
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->wrap);
    EXPECT_EQ(
        warning->caption,
        "注意：“=”后面的键不要和任何一个主热键重复，也就是“=”前面的键重复，否则会产生意想不到的"
        "后果！就是会无限循环！！还有就是,主热键每个都要设置一个,否则也会出错(循环没搞好),被代替的"
        "键可以不填。不要按的太快了，否则也会出错！");
}

// The designer's position lists, row by row and column by column.
constexpr std::array<int, 5> kRowTops{39, 63, 87, 111, 135};
constexpr std::array<int, 10> kStepLefts{63, 110, 157, 204, 251, 298, 345, 392, 439, 488};
constexpr std::array<int, 10> kStepLeftsLowerRows{62, 109, 156, 203, 250, 297, 344, 391, 438, 487};
constexpr std::array<int, 9> kArrowLefts{99, 147, 193, 239, 286, 334, 380, 428, 476};
constexpr std::array<int, 9> kArrowTopsRow1{43, 42, 44, 45, 45, 45, 45, 46, 46};
constexpr std::array<int, 5> kArrowRowDrops{0, 23, 47, 71, 95};

TEST_F(KeyEnhancementWindowTest, StepBoxesFillTheGridAndCarryTheirStepNumberAsTag) {
    std::map<std::string, const UnitSpec*> byName;
    for (const UnitSpec& unit : live().spec().units) byName[unit.name] = &unit;
    for (std::size_t m = 0; m < 5; ++m) {
        const auto& lefts = m < 2 ? kStepLefts : kStepLeftsLowerRows;
        for (std::size_t s = 0; s < 10; ++s) {
            const std::string name = "热键" + std::to_string(m + 1) + "_" + std::to_string(s + 1);
            ASSERT_TRUE(byName.contains(name)) << name;
            EXPECT_EQ(byName[name]->kind, UnitKind::HotkeyBox) << name;
            EXPECT_EQ(byName[name]->rect, (Rect{lefts[s], kRowTops[m], 32, 16})) << name;
            EXPECT_EQ(byName[name]->tag, std::to_string(m * 10 + s + 1)) << name;
        }
    }
}

TEST_F(KeyEnhancementWindowTest, ArrowsFillTheGridUnderTheirDesignerNumbers) {
    std::map<std::string, const UnitSpec*> byName;
    for (const UnitSpec& unit : live().spec().units) byName[unit.name] = &unit;
    std::set<std::string> arrows;
    for (int m = 1; m <= 5; ++m) {
        for (int c = 1; c <= 9; ++c) {
            const std::string name = "标签" + std::to_string(5 * c + 6 - m);
            ASSERT_TRUE(byName.contains(name)) << name;
            const auto col = static_cast<std::size_t>(c - 1);
            const Rect expected{
                kArrowLefts[col],
                kArrowTopsRow1[col] + kArrowRowDrops[static_cast<std::size_t>(m - 1)], 8, 8};
            EXPECT_EQ(byName[name]->rect, expected) << name;
            EXPECT_EQ(byName[name]->caption, "→") << name;
            EXPECT_TRUE(byName[name]->drawnSign) << name;
            arrows.insert(name);
        }
    }
    EXPECT_EQ(arrows.size(), 45u);
    for (int n = 6; n <= 50; ++n) EXPECT_TRUE(arrows.contains("标签" + std::to_string(n))) << n;
}

TEST_F(KeyEnhancementWindowTest, EqualsSignsAreDrawnToFitTheirEightPixelLabels) {
    int signs = 0;
    for (const UnitSpec& unit : live().spec().units) {
        if (unit.caption != "=") continue;
        ++signs;
        EXPECT_TRUE(unit.drawnSign) << unit.name;
        EXPECT_EQ(unit.rect.width, 8) << unit.name;
        EXPECT_FALSE(unit.textColor.has_value()) << unit.name << " is black";
    }
    EXPECT_EQ(signs, 5);
}

// ---- Start-up -----------------------------------------------------------------------------

TEST_F(KeyEnhancementWindowTest, StartsHiddenWithTheInitialKeysThemedAndTranslucent) {
    EXPECT_EQ(triggers(), (std::vector<HotkeyValue>{48, 57, 56, 55, 54}));
    EXPECT_EQ(steps(), std::vector<HotkeyValue>(50, 0));
    EXPECT_EQ(live().text("延迟"), "10");
    EXPECT_FALSE(live().isVisible());
    EXPECT_EQ(live().opacity(), 225);
    EXPECT_EQ(fake.desktop.themedLooks(), std::vector<int>{2});
    EXPECT_TRUE(live().isEnabled("按钮3"));
    EXPECT_FALSE(live().isEnabled("按钮4"));
    EXPECT_TRUE(indicator.empty());
}

struct CornerCase {
    platform::Size screen;
    int left;
    int top;
};

TEST(KeyEnhancementWindowPlacement, RightAndBottomEdgesMeetThoseOfTheScreen) {
    const std::vector<CornerCase> cases = {
        {{1366, 768}, 834, 541},
        {{1024, 768}, 492, 541},
        {{800, 600}, 268, 373},
        {{500, 200}, -32, -27},
    };
    for (const CornerCase& c : cases) {
        fake::FakePlatform fake;
        fake.desktop.setScreenSize(c.screen);
        KeyEnhancementWindow enhancement{fake.platform, nullptr, {}};
        enhancement.createHidden();
        EXPECT_EQ(enhancement.window()->bounds(""), (Rect{c.left, c.top, 532, 227}))
            << c.screen.width << "x" << c.screen.height;
    }
}

// A task bar must not cover the window's buttons: its corner is the work area's.
TEST(KeyEnhancementWindowPlacement, RightAndBottomEdgesMeetThoseOfTheWorkAreaBesideATaskBar) {
    struct WorkAreaCase {
        const char* taskBar;
        Rect workArea;
        int left;
        int top;
    };
    const std::vector<WorkAreaCase> cases = {
        {"bottom", {0, 0, 1366, 728}, 834, 501},
        {"right", {0, 0, 1306, 768}, 774, 541},
        {"top", {0, 40, 1366, 728}, 834, 541},
        {"left", {60, 0, 1306, 768}, 834, 541},
    };
    for (const WorkAreaCase& c : cases) {
        fake::FakePlatform fake;
        fake.desktop.setScreenSize({1366, 768});
        fake.desktop.setWorkArea(c.workArea);
        KeyEnhancementWindow enhancement{fake.platform, nullptr, {}};
        enhancement.createHidden();
        EXPECT_EQ(enhancement.window()->bounds(""), (Rect{c.left, c.top, 532, 227}))
            << "task bar at the " << c.taskBar;
    }
}

// ---- Saving and loading -------------------------------------------------------------------

TEST_F(KeyEnhancementWindowTest, SavingWritesWhatTheBoxesHoldAndSaysSo) {
    live().userSetsHotkey("热键2_3", 65);
    live().setText("延迟", "25");
    ASSERT_TRUE(live().click("按钮1"));

    EXPECT_EQ(fake.desktop.messages(),
              (std::vector<ShownMessage>{{"保存配置成功！", "提示", false}}));
    EXPECT_EQ(item("延迟", "时间"), "25");
    EXPECT_EQ(item("热键", "热键1"), "48");
    EXPECT_EQ(item("热键", "热键5"), "54");
    EXPECT_EQ(item("热键2", "热键2_3"), "65");
    EXPECT_EQ(item("热键5", "热键5_10"), "0");
}

TEST_F(KeyEnhancementWindowTest, FailedSaveNamesTheFileAndShowsNoSuccess) {
    fake.files.failReplacementsOf(kPath);
    live().click("按钮1");

    ASSERT_EQ(fake.desktop.messages().size(), 1u);
    const ShownMessage& shown = fake.desktop.messages().front();
    EXPECT_TRUE(shown.isError);
    EXPECT_NE(shown.text.find(kPath), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("模拟的写入失败"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("成功"), std::string::npos) << shown.text;
    EXPECT_FALSE(fake.files.contents(kPath).has_value());
}

TEST_F(KeyEnhancementWindowTest, LoadingWithNoFileEmptiesEveryKeyBoxAndKeepsTheDelay) {
    live().userSetsHotkey("热键4_4", 70);
    live().setText("延迟", "33");
    live().click("按钮2");
    EXPECT_EQ(triggers(), std::vector<HotkeyValue>(5, 0));
    EXPECT_EQ(steps(), std::vector<HotkeyValue>(50, 0));
    EXPECT_EQ(live().text("延迟"), "33");
    EXPECT_TRUE(fake.desktop.messages().empty());
}

TEST_F(KeyEnhancementWindowTest, LoadingBringsBackWhatWasSavedIntoTheSameBoxes) {
    for (int m = 1; m <= kMacroCount; ++m) {
        live().userSetsHotkey(macroName(m), 60 + m);
        for (int s = 1; s <= kStepsPerMacro; ++s)
            live().userSetsHotkey(stepName(m, s), 100 * m + s);
    }
    live().setText("延迟", "2.9");
    live().click("按钮1");
    const std::vector<HotkeyValue> savedTriggers = triggers();
    const std::vector<HotkeyValue> savedSteps = steps();
    for (int m = 1; m <= kMacroCount; ++m) live().userSetsHotkey(stepName(m, 1), 0);
    live().userSetsHotkey("热键1", 0);
    live().setText("延迟", "500");

    live().click("按钮2");

    EXPECT_EQ(triggers(), savedTriggers);
    EXPECT_EQ(steps(), savedSteps);
    EXPECT_EQ(live().text("延迟"), "2.9");
}

TEST_F(KeyEnhancementWindowTest, HandWrittenFractionalStepLoadsTruncated) {
    fake.files.setFile(kPath, fake.codec.utf8ToGbk("[热键3]\n热键3_7=65.9\n"));
    live().click("按钮2");
    EXPECT_EQ(live().hotkeyValue("热键3_7"), 65);
    EXPECT_EQ(live().text("延迟"), "10");
}

// ---- Running, stopping, opening and closing -----------------------------------------------

TEST_F(KeyEnhancementWindowTest, RunRegistersTheFiveTriggersAndSwapsTheButtons) {
    ASSERT_TRUE(live().click("按钮3"));
    EXPECT_FALSE(live().isEnabled("按钮3"));
    EXPECT_TRUE(live().isEnabled("按钮4"));
    for (HotkeyValue key : {48, 57, 56, 55, 54}) EXPECT_TRUE(fake.input.isRegistered(key)) << key;
    for (const fake::Registration& r : fake.input.registrations())
        EXPECT_EQ(r.handler, fake.input.registrations().front().handler);

    ASSERT_TRUE(live().click("按钮4"));
    EXPECT_TRUE(live().isEnabled("按钮3"));
    EXPECT_FALSE(live().isEnabled("按钮4"));
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
}

TEST_F(KeyEnhancementWindowTest, OpenShowsItAndWritesOnWithoutStartingTheMacros) {
    enhancement.open();
    EXPECT_TRUE(live().isVisible());
    EXPECT_EQ(indicator, std::vector<std::string>{"ON"});
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(live().isEnabled("按钮3"));
}

TEST_F(KeyEnhancementWindowTest, CloseWindowWhileRunningStopsAndReopeningShowsItStopped) {
    enhancement.open();
    live().userSetsHotkey("热键2_2", 81);
    live().click("按钮3");
    ASSERT_EQ(fake.input.activeRegistrationCount(), 5u);

    live().click("按钮5");

    EXPECT_FALSE(live().isVisible());
    EXPECT_FALSE(live().isDestroyed());
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_EQ(indicator, (std::vector<std::string>{"ON", "OFF"}));

    enhancement.open();
    EXPECT_TRUE(live().isVisible());
    EXPECT_TRUE(live().isEnabled("按钮3"));
    EXPECT_FALSE(live().isEnabled("按钮4"));
    EXPECT_EQ(live().hotkeyValue("热键2_2"), 81);
    EXPECT_EQ(triggers(), (std::vector<HotkeyValue>{48, 57, 56, 55, 54}));
    EXPECT_EQ(indicator, (std::vector<std::string>{"ON", "OFF", "ON"}));
}

TEST_F(KeyEnhancementWindowTest, AltF4HidesItLikeItsOwnButtonAndKeepsItAlive) {
    enhancement.open();
    live().click("按钮3");
    live().closeBox();
    EXPECT_FALSE(live().isDestroyed());
    EXPECT_FALSE(live().isVisible());
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_EQ(indicator.back(), "OFF");
}

TEST_F(KeyEnhancementWindowTest, TriggerPlaysTheStepsTheBoxesHoldWhenEachStepGoesOut) {
    live().userSetsHotkey("热键2_1", 65);
    live().userSetsHotkey("热键2_2", 66);
    live().userSetsHotkey("热键2_3", 67);
    live().click("按钮3");
    fake.input.clearRecords();

    fake.input.pressPhysicalKey(57);
    EXPECT_EQ(fake.input.requests(), (std::vector<std::vector<HotkeyValue>>{{65}}));
    fake.scheduler.advanceBy(10ms);
    EXPECT_EQ(fake.input.requests().back(), std::vector<HotkeyValue>{66});
    live().userSetsHotkey("热键2_3", 90);
    live().setText("延迟", "20");
    fake.scheduler.advanceBy(10ms);
    EXPECT_EQ(fake.input.requests().back(), std::vector<HotkeyValue>{90});
    fake.scheduler.advanceBy(19ms);
    EXPECT_EQ(fake.input.requests().size(), 3u);  // the wait after step 3 is the new 20 ms
    fake.scheduler.runAll();

    std::vector<std::vector<HotkeyValue>> expected = {{65}, {66}, {90}};
    for (int s = 4; s <= kStepsPerMacro; ++s) expected.push_back({0});
    EXPECT_EQ(fake.input.requests(), expected);
}

TEST_F(KeyEnhancementWindowTest, EditedTriggerCountsOnlyAfterStopAndRun) {
    live().userSetsHotkey("热键1_1", 65);
    live().click("按钮3");
    live().userSetsHotkey("热键1", 70);
    fake.input.clearRecords();

    fake.input.pressPhysicalKey(70);
    EXPECT_TRUE(fake.input.requests().empty());
    fake.input.pressPhysicalKey(48);
    ASSERT_FALSE(fake.input.requests().empty());
    EXPECT_EQ(fake.input.requests().front(), std::vector<HotkeyValue>{65});
    fake.scheduler.runAll();

    live().click("按钮4");
    live().click("按钮3");
    EXPECT_TRUE(fake.input.isRegistered(70));
    EXPECT_FALSE(fake.input.isRegistered(48));
}

TEST_F(KeyEnhancementWindowTest, DestroyDuringAPlaybackLeavesNothingToRunAgainstTheDeadWindow) {
    live().userSetsHotkey("热键1_1", 65);
    live().click("按钮3");
    fake.input.pressPhysicalKey(48);
    const std::size_t sent = fake.input.requests().size();

    enhancement.destroy();
    fake.scheduler.runAll();
    fake.input.pressPhysicalKey(48);

    EXPECT_EQ(fake.input.requests().size(), sent);
    // The trigger went with the window: the press above reached the focused window instead.
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_EQ(fake.windows.find(kKeyEnhancementWindowName), nullptr);
    EXPECT_EQ(enhancement.window(), nullptr);
    EXPECT_EQ(enhancement.playback(), nullptr);
}

}  // namespace
}  // namespace km::enhancement

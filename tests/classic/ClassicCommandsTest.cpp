#include <string>
#include <vector>

#include "ClassicFixture.h"
#include "classic/ClassicAddresses.h"
#include "classic/ClassicHelpText.h"

namespace km::classic::test {
namespace {

using ::testing::ElementsAre;

constexpr char kOnCaption[] = "正在进行改键    Vantorel V2.00Beat2版";
constexpr char kOffCaption[] = "已经取消改键    Vantorel V2.00Beat2版";

// A user action on the main window: a menu item, or a click of a button.
struct Action {
    enum class Kind { Menu, Button } kind;
    const char* name;
};
constexpr Action menu(const char* item) {
    return {Action::Kind::Menu, item};
}
constexpr Action button(const char* unit) {
    return {Action::Kind::Button, unit};
}

void perform(fake::FakeWindow& window, const Action& action) {
    if (action.kind == Action::Kind::Menu) {
        window.chooseMenu(action.name);
    } else {
        EXPECT_TRUE(window.click(action.name)) << action.name << " is disabled";
    }
}

struct RemapCase {
    const char* label;
    std::vector<Action> actions;
    const char* caption;
    bool startEnabled;
    bool stopEnabled;
    std::size_t keysRegistered;
    friend void PrintTo(const RemapCase& row, std::ostream* out) { *out << row.label; }
};

class ClassicRemapCommands : public ClassicFixture,
                             public ::testing::WithParamInterface<RemapCase> {};

TEST_P(ClassicRemapCommands, LeaveTheCaptionButtonsAndRegistrationsInTheirState) {
    givenBindings(distinctBindings());
    launch();
    for (const auto& action : GetParam().actions) perform(*main, action);
    EXPECT_EQ(main->caption(), GetParam().caption);
    EXPECT_EQ(main->isEnabled("启动改键"), GetParam().startEnabled);
    EXPECT_EQ(main->isEnabled("停止改键"), GetParam().stopEnabled);
    EXPECT_EQ(fake.input.activeRegistrationCount(), GetParam().keysRegistered);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ClassicRemapCommands,
    ::testing::Values(
        RemapCase{"MenuStart", {menu("启动")}, kOnCaption, false, true, 14},
        RemapCase{"StartButton", {button("启动改键")}, kOnCaption, false, true, 14},
        RemapCase{"MenuStop", {menu("启动"), menu("停止")}, kOffCaption, true, false, 0},
        RemapCase{
            "StopButton", {button("启动改键"), button("停止改键")}, kOffCaption, true, false, 0},
        RemapCase{"StopBeforeAnyStart", {menu("停止")}, kOffCaption, true, false, 0},
        RemapCase{"StartTwice", {menu("启动"), menu("启动")}, kOnCaption, false, true, 14},
        RemapCase{"KeySettingsLeavesRemapOn",
                  {menu("启动"), menu("键位设置")},
                  kOnCaption,
                  false,
                  true,
                  14},
        RemapCase{"KeySettingsLeavesRemapOff",
                  {menu("键位设置")},
                  "Vantorel V2.00Beat2版",
                  true,
                  false,
                  0},
        RemapCase{"PagesOpacityAndHelpLeaveRemapOn",
                  {menu("启动"), menu("刷新"), menu("透明度增加"), menu("透明度减少"), menu("帮助"),
                   menu("关于Morvane")},
                  kOnCaption,
                  false,
                  true,
                  14}),
    [](const auto& row) { return std::string(row.param.label); });

class ClassicKeySettingsCommand : public ClassicFixture {};

TEST_F(ClassicKeySettingsCommand, OpensTheWindowWithoutWaitingAndKeepsTheTriggerKeysRegistered) {
    givenBindings(distinctBindings());
    launch();
    main->chooseMenu("启动");
    main->chooseMenu("键位设置");
    fake::FakeWindow* settings = fake.windows.find(keySettingsName());
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->wasModal());
    EXPECT_EQ(settings->owner(), main);
    for (int slot : engine::kTriggerSlots) {
        EXPECT_TRUE(fake.input.isRegistered(0x40 + slot)) << "key" << slot;
    }
}

class ClassicGamePane : public ClassicFixture {};

TEST_F(ClassicGamePane, RefreshLoadsTheMakersGamePageNotTheStartPage) {
    launchWithSettings();
    main->chooseMenu("刷新");
    EXPECT_EQ(main->browserAddress(kGamePane), kMakerGamePage);
    EXPECT_NE(main->browserAddress(kGamePane), kOfficialGameSite);
    EXPECT_EQ(main->browserAddress(kAdvertPane), kAdvertPage);
    EXPECT_EQ(main->browserAddress(kTickerPane), kTickerPage);
}

struct PictureCase {
    const char* picture;
    const char* loadedFirst;  // where the game pane is before the press
    const char* expected;
    friend void PrintTo(const PictureCase& row, std::ostream* out) { *out << row.picture; }
};

class ClassicPictures : public ClassicFixture, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ClassicPictures, PressingTheLeftButtonOnAPictureLoadsItsPageIntoTheGamePane) {
    launchWithSettings();
    main->setBrowserAddress(kGamePane, GetParam().loadedFirst);
    main->mouseDown(GetParam().picture);
    EXPECT_EQ(main->browserAddress(kGamePane), GetParam().expected);
    EXPECT_EQ(main->browserNavigations().back(), GetParam().expected);
}

TEST_P(ClassicPictures, AClickAloneLoadsNothing) {
    launchWithSettings();
    main->setBrowserAddress(kGamePane, GetParam().loadedFirst);
    const auto navigations = main->browserNavigations().size();
    main->click(GetParam().picture);
    EXPECT_EQ(main->browserNavigations().size(), navigations);
    EXPECT_EQ(main->browserAddress(kGamePane), GetParam().loadedFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ClassicPictures,
    ::testing::Values(PictureCase{"图片框1", kOfficialGameSite, kMakerGamePage},
                      PictureCase{"图片框2", kMakerGamePage, kOfficialGameSite}));

class ClassicHelp : public ClassicFixture {};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", begin);
        lines.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) return lines;
        begin = end + 2;
    }
}

TEST_F(ClassicHelp, ShowsFifteenLinesJoinedByCrLfInAMessageBox) {
    launchWithSettings();
    main->chooseMenu("帮助");
    ASSERT_EQ(fake.desktop.messages().size(), 1u);
    const auto& message = fake.desktop.messages()[0];
    EXPECT_EQ(message.title, "帮助信息-Vantorel");
    EXPECT_FALSE(message.isError);
    const std::vector<std::string> expected = {
        "本脚本方便Zenkaro玩家操作",
        "可以自定义Zenkaro按键",
        "暂不支持方向键的改键",
        "简要说明",
        "C  （攻击键）",
        "X  （跳跃键）",
        "键盘技能热键ASDQW",
        "JK （JumpKick即跳踢，熊猫的选择）",
        "左冲刺",
        "右冲刺",
        "",
        "注意按键速度不要太快，基本上是终止上个动作后才继续按",
        "",
        "联系我们：www.morvane.example  邮箱 zenkaro@morvane.example",
        "关注Morvane网，您的支持是我们最大的动力",
    };
    EXPECT_EQ(splitLines(message.text), expected);
    for (const auto& line : splitLines(message.text)) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line break: " << line;
    }
    EXPECT_EQ(fake.windows.createdNames().size(), 1u) << "no help window";
}

TEST_F(ClassicHelp, AboutOpensTheMakersSiteOnceAndNothingElse) {
    launchWithSettings();
    main->chooseMenu("关于Morvane");
    EXPECT_THAT(fake.desktop.openedAddresses(), ElementsAre(kMakerSite));
    EXPECT_TRUE(fake.desktop.messages().empty());
    EXPECT_FALSE(main->isDestroyed());
}

struct OpacityCase {
    const char* item;
    std::vector<int> levels;  // after each press
    friend void PrintTo(const OpacityCase& row, std::ostream* out) { *out << row.item; }
};

class ClassicOpacity : public ClassicFixture, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(ClassicOpacity, StepsOfTenFrom225StopAtTheSlidersBounds) {
    launchWithSettings();
    for (int expected : GetParam().levels) {
        main->chooseMenu(GetParam().item);
        EXPECT_EQ(main->sliderPosition("滑块条1"), expected);
        EXPECT_EQ(main->opacity(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ClassicOpacity,
                         ::testing::Values(OpacityCase{"透明度增加", {235, 245, 255, 255}},
                                           OpacityCase{"透明度减少",
                                                       {215, 205, 195, 185, 175, 165, 155, 145, 135,
                                                        128, 128}}));

class ClassicSlider : public ClassicFixture {};

TEST_F(ClassicSlider, MovingTheSliderAppliesItsPositionToTheWindow) {
    launchWithSettings();
    main->setSliderPosition("滑块条1", 150);
    EXPECT_EQ(main->opacity(), 150);
    EXPECT_EQ(main->opacityWrites().back(), 150);
}

}  // namespace
}  // namespace km::classic::test

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/HypertextMarkup.h"
#include "platform/fake/FakePlatform.h"
#include "shell/HelpText.h"
#include "shell/HelpWindow.h"
#include "shell/WebAddresses.h"

namespace km::shell::test {
namespace {

using platform::Rgb;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr Rgb kRed{255, 0, 0};

std::vector<std::string> splitOnCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", begin)) {
        lines.push_back(text.substr(begin, at - begin));
        begin = at + 2;
    }
    lines.push_back(text.substr(begin));
    return lines;
}

const std::vector<std::string>& lines() {
    static const std::vector<std::string> split = splitOnCrLf(helpText());
    return split;
}
const std::string& line(std::size_t number) {
    return lines().at(number - 1);
}

const std::vector<platform::MarkupLine>& parsed() {
    static const std::vector<platform::MarkupLine> shown = platform::parseHypertext(helpText());
    return shown;
}
const std::vector<platform::TextRun>& runsOf(std::size_t number) {
    return parsed().at(number - 1).runs;
}

TEST(HelpText, HasThirtyThreeLinesJoinedByCrLfOnly) {
    EXPECT_EQ(lines().size(), 33u);
    for (const auto& text : lines()) {
        EXPECT_EQ(text.find('\r'), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
    EXPECT_EQ(parsed().size(), 33u) << "the box shows as many lines as the text has";
}

TEST(HelpText, FirstLineIsFourSpaces) {
    EXPECT_EQ(line(1), "    ");
}

struct PlainLine {
    std::size_t number;
    const char* text;
};

TEST(HelpText, PlainLinesReadExactly) {
    const std::vector<PlainLine> plain = {
        {3, ""},
        {5, ""},
        {8, ""},
        {10, ""},
        {12, ""},
        {15, ""},
        {22, ""},
        {30, ""},
        {32, ""},
        {9, "第一次使用请设置热键，可点击右上角菜单，或按F8"},
        {11, "本软件为绿色版，不添加任何文件，卸载时直接删除即可。"},
        {13, "Vantorelv2.1版，如有建议或意见，请登陆Morvane网Zenkaro专区发"},
        {17, "由于Beta3版没发现什么大问题，也没收到过多的建议，所以就不怎"},
        {18, "么改动了。"},
        {19, "1.以Beta3为原版，大幅度消减界面元素"},
        {20, "2.新增最小化到系统托盘功能"},
        {21, "3.增强一键多按功能"},
        {23, "关于使用本软件改键时,进行聊天等操作会导致软件停止响应的事件."},
        {24, "我是这么解释的:由于在游戏内进行聊天等操作时,改键同时也在进"},
        {25, "行,因此聊天的按键也会加入到改键的行列,造成软件冲突,导致游戏"},
        {26, "崩溃."},
        {27, "建议:在进行聊天等操作时(主要是在城镇内,因为我发现在副本或者"},
        {28, "决斗场中不能进行聊天操作),手动关闭改键,或者按下快捷键F12,这"},
        {29, "样就避免了软件冲突造成的程序崩溃的现象."},
        {31, "* KeySetting.hh是我的配置，可以用记事本打开编辑"},
    };
    for (const auto& row : plain) EXPECT_EQ(line(row.number), row.text) << "line " << row.number;
}

TEST(HelpText, LineFourIsABoldHeadingThenARedHint) {
    EXPECT_THAT(line(4), HasSubstr("<b>使用说明：</b>"));
    const auto& runs = runsOf(4);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "使用说明：");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_FALSE(runs[0].colour.has_value());
    EXPECT_EQ(runs[1].text, "可随时按F1调出本窗口");
    EXPECT_EQ(runs[1].colour, kRed);
    EXPECT_THAT(line(4), HasSubstr("#ff0000"));
}

TEST(HelpText, OneGreenElementSpansLinesSixAndSeven) {
    EXPECT_THAT(line(6), StartsWith("<font color="));
    EXPECT_EQ(line(6).find("</font>"), std::string::npos);
    EXPECT_EQ(line(7).find("<font"), std::string::npos);
    EXPECT_THAT(line(7), ::testing::EndsWith("</font>"));

    const auto& six = runsOf(6);
    const auto& seven = runsOf(7);
    ASSERT_EQ(six.size(), 1u);
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(six[0].text, "原先的键位仍然有效，自定义键位应设置成不与原先键位冲突避免");
    EXPECT_EQ(seven[0].text, "造成“卡机”现象");
    ASSERT_TRUE(six[0].colour.has_value());
    EXPECT_EQ(six[0].colour, seven[0].colour);
    const Rgb green = *six[0].colour;
    EXPECT_GT(green.g, 0);
    EXPECT_EQ(green.r, 0);
    EXPECT_EQ(green.b, 0);
    ASSERT_FALSE(runsOf(9).empty());
    EXPECT_FALSE(runsOf(9)[0].colour.has_value()) << "the green run ends with line 7";
}

TEST(HelpText, LineTwoLinksTheMakersSiteByItsAddress) {
    const auto& runs = runsOf(2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Morvane网");
    EXPECT_EQ(runs[1].text, kMakerSite);
    EXPECT_EQ(runs[1].link, kMakerSite);
}

TEST(HelpText, LineFourteenIsAMailLinkToTheContactAddress) {
    const auto& runs = runsOf(14);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "帖，或");
    EXPECT_EQ(runs[1].text, std::string("E_mail：") + kContactMail);
    EXPECT_EQ(runs[1].link, std::string("mailto:") + kContactMail);
}

TEST(HelpText, LineSixteenIsTheVersionInBold) {
    const auto& runs = runsOf(16);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "Vantorelv2.1版");
    EXPECT_TRUE(runs[0].bold);
}

TEST(HelpText, LastLinePointsToTheGuideSiteByItsName) {
    EXPECT_THAT(line(33), StartsWith(">>>>点击进入"));
    const auto& runs = runsOf(33);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, ">>>>点击进入");
    EXPECT_TRUE(runs[0].link.empty());
    EXPECT_EQ(runs[1].text, kGuideSiteName);
    EXPECT_EQ(runs[1].link, kGuideSite);
}

// Widths in 12-pixel 宋体, the body font at 100 %: its glyphs have two widths, 12 pixels for a
// Chinese character or full-width sign and 6 for an ASCII one (宋体 and 新宋体 share their
// glyphs; the latter is flagged as fixed pitch). Bold is emboldened by the system, one pixel
// wider per glyph.
int simSunWidth(const platform::TextRun& run) {
    int width = 0;
    for (std::size_t i = 0; i < run.text.size();) {
        const auto lead = static_cast<unsigned char>(run.text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += (lead < 0x80 ? 6 : 12) + (run.bold ? 1 : 0);
        i += length;
    }
    return width;
}

// The lines are as long as the box is wide: in 12-pixel 宋体 the widest takes the box's whole
// 360 pixels, so that the boxes choose a font size at which they show every line unbroken.
TEST(HelpText, TheWidestLineTakesTheBoxsWidthIn12PixelSimSun) {
    int widest = 0;
    for (std::size_t number = 1; number <= parsed().size(); ++number) {
        int width = 0;
        for (const auto& run : runsOf(number)) width += simSunWidth(run);
        widest = std::max(widest, width);
    }
    EXPECT_EQ(widest, 360);
}

TEST(HelpText, WidthsFollowTheFontsTwoGlyphWidths) {
    EXPECT_EQ(simSunWidth({"F12,", false, {}, {}}), 24);
    EXPECT_EQ(simSunWidth({"键“卡”：", false, {}, {}}), 60);
    EXPECT_EQ(simSunWidth({"使用说明：", true, {}, {}}), 65);
}

TEST(HelpWindowSpec, IsTheFixedToolWindowWithTheTextBoxAndTheOkButton) {
    const auto& spec = helpWindowSpec();
    EXPECT_EQ(spec.caption, "帮助信息（请认真查看！）");
    EXPECT_EQ(spec.frame, platform::Frame::FixedTool);
    EXPECT_EQ(spec.outerSize, (platform::Size{380, 461}));
    ASSERT_EQ(spec.units.size(), 2u);
    EXPECT_EQ(spec.units[0].name, "简单超文本框1");
    EXPECT_EQ(spec.units[0].kind, platform::UnitKind::HypertextBox);
    EXPECT_EQ(spec.units[0].rect, (platform::Rect{8, 5, 360, 403}));
    EXPECT_EQ(spec.units[0].caption, helpText());
    EXPECT_EQ(spec.units[1].name, "按钮1");
    EXPECT_EQ(spec.units[1].kind, platform::UnitKind::Button);
    EXPECT_EQ(spec.units[1].rect, (platform::Rect{136, 408, 88, 20}));
    EXPECT_EQ(spec.units[1].caption, "确定");
}

class OpenHelpWindow : public ::testing::Test {
  protected:
    OpenHelpWindow() { owner = fake.windows.create(ownerSpec(), nullptr); }
    static platform::WindowSpec ownerSpec() {
        platform::WindowSpec spec;
        spec.name = "owner";
        return spec;
    }
    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> owner;
};

TEST_F(OpenHelpWindow, ThemedLookTwoOpacity240ModalToItsOwner) {
    bool seen = false;
    fake.windows.setModalHandler([&](fake::FakeWindow& help) {
        seen = true;
        EXPECT_EQ(help.spec().name, kHelpWindowName);
        EXPECT_THAT(help.opacityWrites(), ElementsAre(240));
        EXPECT_TRUE(help.wasModal());
        EXPECT_EQ(help.owner(), owner.get());
        EXPECT_THAT(fake.desktop.themedLooks(), ElementsAre(2));
    });
    openHelpWindow(fake.platform, owner.get());
    EXPECT_TRUE(seen);
    EXPECT_EQ(owner->opacity(), 255) << "the owner keeps its own level";
}

TEST_F(OpenHelpWindow, OkButtonDestroysItAndEndsTheWait) {
    bool destroyedByOk = false;
    fake.windows.setModalHandler([&](fake::FakeWindow& help) {
        EXPECT_TRUE(help.click(kHelpOkButton));
        destroyedByOk = help.isDestroyed();
    });
    openHelpWindow(fake.platform, owner.get());
    EXPECT_TRUE(destroyedByOk);
    EXPECT_EQ(fake.windows.find(kHelpWindowName), nullptr);
}

// Enter presses "确定", the default button, and Esc closes the window as its close box does.
TEST_F(OpenHelpWindow, EnterAndEscCloseItAndEndTheWait) {
    using Key = platform::DialogKey;
    for (const Key key : {Key::Enter, Key::Escape}) {
        bool closed = false;
        fake.windows.setModalHandler([&](fake::FakeWindow& help) {
            EXPECT_TRUE(help.dialogKey(key));
            closed = help.isDestroyed();
        });
        openHelpWindow(fake.platform, owner.get());
        EXPECT_TRUE(closed) << (key == Key::Enter ? "Enter" : "Esc");
    }
    EXPECT_TRUE(helpWindowSpec().units[1].defaultButton);
}

TEST_F(OpenHelpWindow, EachOpeningIsAFreshWindow) {
    std::vector<const fake::FakeWindow*> opened;
    fake.windows.setModalHandler([&](fake::FakeWindow& help) { opened.push_back(&help); });
    openHelpWindow(fake.platform, owner.get());
    openHelpWindow(fake.platform, owner.get());
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(fake.windows.createdNames().size(), 3u);
}

}  // namespace
}  // namespace km::shell::test

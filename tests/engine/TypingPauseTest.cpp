#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "chrome/TypingPauseControl.h"
#include "engine/BindingSlots.h"
#include "engine/TypingPause.h"
#include "tests/engine/MainWindowFixture.h"

namespace km::engine {
namespace {

using chrome::TypingPauseControl;
using chrome::TypingPauseServices;

constexpr char kPath[] = "/prog/KeySetting.hh";
constexpr char kGamePane[] = "游戏主窗口";
constexpr char kAdvertPane[] = "广告页面";
constexpr HotkeyValue kJ = 0x4A;
constexpr HotkeyValue kC = 0x43;

// --- The option in KeySetting.hh ---

struct OptionCase {
    const char* what;
    std::optional<std::string> file;  // nothing: no file
    bool on;
};

TEST(PauseWhileTypingSetting, IsOnOnlyForTheValueOne) {
    const std::vector<OptionCase> cases = {
        {"no file", std::nullopt, false},
        {"no section", "[UserSetting]\r\nkey1=74\r\n", false},
        {"no item", "[Options]\r\nOther=1\r\n", false},
        {"empty", "[Options]\r\nPauseWhileTyping=\r\n", false},
        {"zero", "[Options]\r\nPauseWhileTyping=0\r\n", false},
        {"one", "[Options]\r\nPauseWhileTyping=1\r\n", true},
        {"one in blanks and quotes", "[options]\r\n pausewhiletyping = \"1\"\r\n", true},
        {"two", "[Options]\r\nPauseWhileTyping=2\r\n", false},
        {"junk", "[Options]\r\nPauseWhileTyping=yes\r\n", false},
        {"one then junk", "[Options]\r\nPauseWhileTyping=1x\r\n", false},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakePlatform fake;
        if (c.file) fake.files.setFile(kPath, *c.file);
        EXPECT_EQ(readPauseWhileTyping(fake.files, fake.ini), c.on);
    }
}

TEST(PauseWhileTypingSetting, SaveTouchesNothingElseOfTheFileAndReadsBack) {
    fake::FakePlatform fake;
    const std::string before =
        "; my keys\r\n[UserSetting]\r\nkey1=74\r\nkey2=75\r\n[Other]\r\na=b\r\n";
    fake.files.setFile(kPath, before);

    ASSERT_TRUE(savePauseWhileTyping(fake.files, fake.ini, true).ok);
    EXPECT_EQ(fake.files.contents(kPath), before + "[Options]\r\nPauseWhileTyping=1\r\n");
    EXPECT_TRUE(readPauseWhileTyping(fake.files, fake.ini));
    EXPECT_EQ(readBinding(fake.files, fake.ini, 1), 74);

    ASSERT_TRUE(savePauseWhileTyping(fake.files, fake.ini, false).ok);
    EXPECT_EQ(fake.files.contents(kPath), before + "[Options]\r\nPauseWhileTyping=0\r\n");
    EXPECT_FALSE(readPauseWhileTyping(fake.files, fake.ini));
}

TEST(PauseWhileTypingSetting, BindingsSavedLaterKeepTheOption) {
    fake::FakePlatform fake;
    ASSERT_TRUE(savePauseWhileTyping(fake.files, fake.ini, true).ok);
    Bindings values{};
    values[0] = 74;
    ASSERT_TRUE(saveBindings(fake.files, fake.ini, values).ok);
    EXPECT_TRUE(readPauseWhileTyping(fake.files, fake.ini));
    EXPECT_EQ(readBinding(fake.files, fake.ini, 1), 74);
}

TEST(PauseWhileTypingSetting, FailedSaveSaysWhyAndLeavesTheFileAsItWas) {
    fake::FakePlatform fake;
    const std::string before = "[UserSetting]\r\nkey1=74\r\n";
    fake.files.setFile(kPath, before);
    fake.files.failReplacementsOf(kPath);

    const Status saved = savePauseWhileTyping(fake.files, fake.ini, true);
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.error.empty());
    EXPECT_EQ(fake.files.contents(kPath), before);
}

// --- The option, the game pane and remap mode together, as a main window wires them ---

platform::WindowSpec windowWithPanes() {
    platform::WindowSpec spec = testing_support::mainWindowSpec();
    platform::UnitSpec game;
    game.name = kGamePane;
    game.kind = platform::UnitKind::BrowserPane;
    platform::UnitSpec advert = game;
    advert.name = kAdvertPane;
    spec.units.push_back(game);
    spec.units.push_back(advert);
    spec.menus = {{"主菜单", {{"启动", "F10"}, {kPauseWhileTypingMenuItem, "", true}}, false}};
    return spec;
}

class TypingPauseTest : public ::testing::Test {
  protected:
    TypingPauseTest() {
        fake.input.setFocus("game");
        window.on(kStartButton, platform::Event::Click, [this](std::int32_t) {
            control.loadOption();
            remap.start();
        });
        window.on(kStopButton, platform::Event::Click, [this](std::int32_t) { remap.stop(); });
        Bindings values{};
        values[0] = kJ;  // attack: J sends C
        EXPECT_TRUE(saveBindings(fake.files, fake.ini, values).ok);
    }

    void turnOptionOn() {
        window.chooseMenu(kPauseWhileTypingMenuItem);
        ASSERT_TRUE(control.optionOn());
    }
    void startRemap() { ASSERT_TRUE(window.click(kStartButton)); }
    // What the game pane received of one press of J: "j" typed, or the C it stands for.
    std::vector<HotkeyValue> keysDownFromOnePressOfJ() {
        fake.input.clearRecords();
        fake.input.pressPhysicalKey(kJ);
        fake.scheduler.advanceBy(std::chrono::milliseconds(10));
        std::vector<HotkeyValue> downs;
        for (const auto& event : fake.input.receivedBy("game"))
            if (event.down) downs.push_back(event.key);
        return downs;
    }
    std::string remapStatus() const { return window.statusText(kStatusBar, kRemapStatusPart); }

    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> owned = fake.windows.create(windowWithPanes(), nullptr);
    fake::FakeWindow& window = static_cast<fake::FakeWindow&>(*owned);
    SharedPauseFlag flag = std::make_shared<PauseFlag>();
    RemapMode remap{RemapServices{fake.input, fake.files, fake.ini, flag}, window,
                    Edition{testing_support::kFullCaption, true}};
    TypingPauseControl control{
        {fake.files, fake.ini, fake.desktop}, window, kGamePane, flag, [this](bool paused) {
            remap.showTypingPause(paused);
        }};
};

TEST_F(TypingPauseTest, OptionIsOffWithoutTheItemAndItsMarkFollowsEachSave) {
    EXPECT_FALSE(window.isMenuChecked(kPauseWhileTypingMenuItem));
    EXPECT_FALSE(window.shownChecked(kPauseWhileTypingMenuItem));

    window.chooseMenu(kPauseWhileTypingMenuItem);
    EXPECT_TRUE(window.shownChecked(kPauseWhileTypingMenuItem));
    EXPECT_TRUE(readPauseWhileTyping(fake.files, fake.ini));
    EXPECT_EQ(readBinding(fake.files, fake.ini, 1), kJ);

    window.chooseMenu(kPauseWhileTypingMenuItem);
    EXPECT_FALSE(window.shownChecked(kPauseWhileTypingMenuItem));
    EXPECT_NE(fake.files.contents(kPath).value_or("").find("PauseWhileTyping=0"),
              std::string::npos);
    EXPECT_FALSE(readPauseWhileTyping(fake.files, fake.ini));
    EXPECT_TRUE(fake.desktop.messages().empty());
}

TEST_F(TypingPauseTest, FailedSaveIsShownAsAnErrorAndTheOptionStaysAsItWas) {
    const std::string before = fake.files.contents(kPath).value_or("");
    fake.files.failReplacementsOf(kPath);

    window.chooseMenu(kPauseWhileTypingMenuItem);

    ASSERT_EQ(fake.desktop.messages().size(), 1u);
    const auto& shown = fake.desktop.messages()[0];
    EXPECT_TRUE(shown.isError);
    EXPECT_EQ(shown.title, "保存失败");
    EXPECT_NE(shown.text.find(kPath), std::string::npos) << shown.text;
    EXPECT_FALSE(control.optionOn());
    EXPECT_FALSE(window.shownChecked(kPauseWhileTypingMenuItem));
    EXPECT_EQ(fake.files.contents(kPath), before);

    // Still off: typing in the field pauses nothing.
    startRemap();
    window.pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(keysDownFromOnePressOfJ(), std::vector<HotkeyValue>{kC});
}

TEST_F(TypingPauseTest, OptionWrittenByTheOtherProgramCountsFromTheNextStart) {
    ASSERT_TRUE(savePauseWhileTyping(fake.files, fake.ini, true).ok);
    window.pageTextFieldFocus(kGamePane, true);
    EXPECT_FALSE(window.shownChecked(kPauseWhileTypingMenuItem));

    startRemap();

    EXPECT_TRUE(window.shownChecked(kPauseWhileTypingMenuItem));
    EXPECT_EQ(keysDownFromOnePressOfJ(), std::vector<HotkeyValue>{kJ});
}

TEST_F(TypingPauseTest, TriggerTypesItselfInTheFieldAndIsRemappedAgainOnceTheFocusLeaves) {
    turnOptionOn();
    startRemap();

    window.pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(keysDownFromOnePressOfJ(), std::vector<HotkeyValue>{kJ});
    EXPECT_TRUE(fake.input.synthesised().empty()) << "the trigger was no press";

    window.pageTextFieldFocus(kGamePane, false);
    EXPECT_EQ(keysDownFromOnePressOfJ(), std::vector<HotkeyValue>{kC});
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

TEST_F(TypingPauseTest, WithTheOptionOffTheFieldChangesNothing) {
    startRemap();
    window.pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(keysDownFromOnePressOfJ(), std::vector<HotkeyValue>{kC});
    EXPECT_EQ(remapStatus(), "正在进行改键");
}

TEST_F(TypingPauseTest, OnlyTheGamePaneCounts) {
    turnOptionOn();
    startRemap();
    window.pageTextFieldFocus(kAdvertPane, true);
    EXPECT_EQ(keysDownFromOnePressOfJ(), std::vector<HotkeyValue>{kC});
    EXPECT_FALSE(control.paused());
}

TEST_F(TypingPauseTest, KeyUpGoesWhereItsKeyDownWentWhateverTheFocusDidMeanwhile) {
    turnOptionOn();
    startRemap();

    // Down while typing: the field gets J down, and its J up after the focus has left.
    window.pageTextFieldFocus(kGamePane, true);
    fake.input.clearRecords();
    fake.input.physicalKeyDown(kJ);
    window.pageTextFieldFocus(kGamePane, false);
    fake.input.physicalKeyUp(kJ);
    EXPECT_EQ(fake.input.receivedBy("game"),
              (std::vector<fake::KeyEvent>{{{}, kJ, true, "game"}, {{}, kJ, false, "game"}}));
    EXPECT_TRUE(fake.input.keysHeld().empty());

    // Down while remapping: C goes out, and the J up is taken even though the field has the
    // focus by then.
    fake.input.clearRecords();
    fake.input.physicalKeyDown(kJ);
    window.pageTextFieldFocus(kGamePane, true);
    fake.input.physicalKeyUp(kJ);
    for (const auto& event : fake.input.receivedBy("game")) EXPECT_EQ(event.key, kC);
    EXPECT_EQ(fake.input.receivedBy("game").size(), 2u);
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

// A held key repeats: the repeats after the focus left are presses, yet the field saw the key
// go down, and it must see it go up.
TEST_F(TypingPauseTest, KeyHeldWhileTheFocusLeavesTheFieldIsNotLeftDownThere) {
    turnOptionOn();
    startRemap();
    window.pageTextFieldFocus(kGamePane, true);
    fake.input.clearRecords();

    fake.input.physicalKeyDown(kJ);
    window.pageTextFieldFocus(kGamePane, false);
    fake.input.physicalKeyDown(kJ);  // a repeat, remapped now
    fake.input.physicalKeyUp(kJ);

    EXPECT_TRUE(fake.input.keysHeld().empty());
    const auto received = fake.input.receivedBy("game");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), (fake::KeyEvent{{}, kJ, false, "game"}));
}

TEST_F(TypingPauseTest, StatusBarShowsThePauseWhileRemapModeIsOnAndTheCaptionStays) {
    turnOptionOn();
    window.pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(remapStatus(), kRemapWaitingText);  // remap mode is not on yet

    startRemap();
    EXPECT_EQ(remapStatus(), "输入中暂停");
    EXPECT_EQ(window.caption(), std::string("正在进行改键    ") + testing_support::kFullCaption);

    window.pageTextFieldFocus(kGamePane, false);
    EXPECT_EQ(remapStatus(), "正在进行改键");
    window.pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(remapStatus(), "输入中暂停");

    // Turning the option off while typing ends the pause at once.
    window.chooseMenu(kPauseWhileTypingMenuItem);
    EXPECT_EQ(remapStatus(), "正在进行改键");
    EXPECT_EQ(keysDownFromOnePressOfJ(), std::vector<HotkeyValue>{kC});

    window.chooseMenu(kPauseWhileTypingMenuItem);
    ASSERT_TRUE(window.click(kStopButton));
    EXPECT_EQ(remapStatus(), "已经取消改键");
    window.pageTextFieldFocus(kGamePane, false);
    EXPECT_EQ(remapStatus(), "已经取消改键");
    EXPECT_EQ(window.caption(), std::string("已经取消改键    ") + testing_support::kFullCaption);
}

}  // namespace
}  // namespace km::engine

// The option of remapping only while a window of the program is in front: its item in
// KeySetting.hh, its menu item, the status bar, and remap mode and key enhancement on the fake
// desktop, where the game's window is ours and the chat program's is not.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chrome/OnlyInGameWindowControl.h"
#include "chrome/RemapMode.h"
#include "engine/BindingSlots.h"
#include "engine/OnlyInGameWindow.h"
#include "enhancement/MacroPlayback.h"
#include "tests/engine/MainWindowFixture.h"

namespace km::engine {
namespace {

using std::chrono::milliseconds;

constexpr char kPath[] = "/prog/KeySetting.hh";
constexpr char kGame[] = "game";
constexpr char kChat[] = "chat";
constexpr HotkeyValue kJ = 0x4A;
constexpr HotkeyValue kK = 0x4B;
constexpr HotkeyValue kC = 0x43;
constexpr HotkeyValue kX = 0x58;

// --- The option in KeySetting.hh ---

struct OptionCase {
    const char* what;
    std::optional<std::string> file;  // nothing: no file
    bool on;
};

TEST(OnlyInGameWindowSetting, IsOnOnlyForTheValueOne) {
    const std::vector<OptionCase> cases = {
        {"no file", std::nullopt, false},
        {"no item", "[Options]\r\nPauseWhileTyping=1\r\n", false},
        {"zero", "[Options]\r\nOnlyInGameWindow=0\r\n", false},
        {"one", "[Options]\r\nOnlyInGameWindow=1\r\n", true},
        {"one in blanks, any case", "[options]\r\n onlyingamewindow = 1\r\n", true},
        {"two", "[Options]\r\nOnlyInGameWindow=2\r\n", false},
        {"junk", "[Options]\r\nOnlyInGameWindow=on\r\n", false},
        {"in another section", "[UserSetting]\r\nOnlyInGameWindow=1\r\n", false},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakePlatform fake;
        if (c.file) fake.files.setFile(kPath, *c.file);
        EXPECT_EQ(readOnlyInGameWindow(fake.files, fake.ini), c.on);
    }
}

TEST(OnlyInGameWindowSetting, SaveKeepsTheBindingsAndTheTypingPause) {
    fake::FakePlatform fake;
    const std::string before = "[UserSetting]\r\nkey1=74\r\n[Options]\r\nPauseWhileTyping=1\r\n";
    fake.files.setFile(kPath, before);

    ASSERT_TRUE(saveOnlyInGameWindow(fake.files, fake.ini, true).ok);
    EXPECT_EQ(fake.files.contents(kPath), before + "OnlyInGameWindow=1\r\n");
    EXPECT_TRUE(readOnlyInGameWindow(fake.files, fake.ini));
    EXPECT_TRUE(readPauseWhileTyping(fake.files, fake.ini));
    EXPECT_EQ(readBinding(fake.files, fake.ini, 1), 74);

    ASSERT_TRUE(saveOnlyInGameWindow(fake.files, fake.ini, false).ok);
    EXPECT_EQ(fake.files.contents(kPath), before + "OnlyInGameWindow=0\r\n");
    EXPECT_FALSE(readOnlyInGameWindow(fake.files, fake.ini));
}

TEST(OnlyInGameWindowSetting, FailedSaveSaysWhyAndLeavesTheFileAsItWas) {
    fake::FakePlatform fake;
    const std::string before = "[UserSetting]\r\nkey1=74\r\n";
    fake.files.setFile(kPath, before);
    fake.files.failReplacementsOf(kPath);

    const Status saved = saveOnlyInGameWindow(fake.files, fake.ini, true);
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.error.empty());
    EXPECT_EQ(fake.files.contents(kPath), before);
}

// --- A main window with remap mode and key enhancement, as a program wires them ---

platform::WindowSpec windowWithTheItem() {
    platform::WindowSpec spec = testing_support::mainWindowSpec();
    spec.menus = {{"主菜单", {{"启动", "F10"}, {kOnlyInGameWindowMenuItem, "", true}}, false}};
    return spec;
}

platform::WindowSpec macroWindowSpec() {
    platform::WindowSpec spec;
    spec.name = "一键等于多键";
    for (const char* name : {enhancement::kRunButton, enhancement::kStopMacrosButton}) {
        platform::UnitSpec button;
        button.name = name;
        button.kind = platform::UnitKind::Button;
        spec.units.push_back(button);
    }
    return spec;
}

class OnlyInGameWindowTest : public ::testing::Test {
  protected:
    OnlyInGameWindowTest() {
        fake.input.markOurWindow(kGame);
        fake.input.setFocus(kGame);
        window.on(chrome::kStartButton, platform::Event::Click, [this](std::int32_t) {
            control.loadOption();
            remap.start();
        });
        window.on(chrome::kStopButton, platform::Event::Click,
                  [this](std::int32_t) { remap.stop(); });
        Bindings values{};
        values[0] = kJ;  // attack: J sends C
        values[2] = kK;  // jump kick: K sends X, 50 ms, C, 300 ms, C
        EXPECT_TRUE(saveBindings(fake.files, fake.ini, values).ok);
    }

    void turnOptionOn() {
        window.chooseMenu(kOnlyInGameWindowMenuItem);
        ASSERT_TRUE(control.optionOn());
    }
    void startRemap() { ASSERT_TRUE(window.click(chrome::kStartButton)); }
    // The player clicks into the chat program, or back into the game: the system's foreground
    // changes, and the main window hears that the program is no longer, or again, active.
    void switchTo(const char* target) {
        fake.input.setFocus(target);
        window.programActivated(std::string(target) == kGame);
    }
    std::vector<HotkeyValue> keyDownsIn(const char* target) const {
        std::vector<HotkeyValue> downs;
        for (const auto& event : fake.input.receivedBy(target))
            if (event.down) downs.push_back(event.key);
        return downs;
    }
    void tap(HotkeyValue key) {
        fake.input.pressPhysicalKey(key);
        fake.scheduler.advanceBy(milliseconds(10));
    }
    std::string remapStatus() const {
        return window.statusText(chrome::kStatusBar, chrome::kRemapStatusPart);
    }

    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> owned = fake.windows.create(windowWithTheItem(), nullptr);
    fake::FakeWindow& window = static_cast<fake::FakeWindow&>(*owned);
    SharedPauseFlag flag = std::make_shared<PauseFlag>();
    chrome::RemapMode remap{RemapServices{fake.input, fake.files, fake.ini, nullptr, flag}, window,
                            chrome::Edition{testing_support::kFullCaption, true}};
    chrome::OnlyInGameWindowControl control{
        {fake.files, fake.ini, fake.desktop}, window, flag, [this](bool inBackground) {
            remap.showInBackground(inBackground);
        }};
};

TEST_F(OnlyInGameWindowTest, OptionIsOffByDefaultAndItsMarkFollowsEachSave) {
    EXPECT_FALSE(window.shownChecked(kOnlyInGameWindowMenuItem));

    window.chooseMenu(kOnlyInGameWindowMenuItem);
    EXPECT_TRUE(window.shownChecked(kOnlyInGameWindowMenuItem));
    EXPECT_TRUE(readOnlyInGameWindow(fake.files, fake.ini));
    EXPECT_EQ(readBinding(fake.files, fake.ini, 1), kJ);

    window.chooseMenu(kOnlyInGameWindowMenuItem);
    EXPECT_FALSE(window.shownChecked(kOnlyInGameWindowMenuItem));
    EXPECT_FALSE(readOnlyInGameWindow(fake.files, fake.ini));
    EXPECT_TRUE(fake.desktop.messages().empty());
}

TEST_F(OnlyInGameWindowTest, FailedSaveIsShownAsAnErrorAndTheOptionStaysOff) {
    const std::string before = fake.files.contents(kPath).value_or("");
    fake.files.failReplacementsOf(kPath);

    window.chooseMenu(kOnlyInGameWindowMenuItem);

    ASSERT_EQ(fake.desktop.messages().size(), 1u);
    const auto& shown = fake.desktop.messages()[0];
    EXPECT_TRUE(shown.isError);
    EXPECT_EQ(shown.title, "保存失败");
    EXPECT_NE(shown.text.find(kPath), std::string::npos) << shown.text;
    EXPECT_FALSE(window.shownChecked(kOnlyInGameWindowMenuItem));
    EXPECT_EQ(fake.files.contents(kPath), before);

    startRemap();
    switchTo(kChat);
    tap(kJ);
    EXPECT_EQ(keyDownsIn(kChat), std::vector<HotkeyValue>{kC}) << "still remapped everywhere";
}

TEST_F(OnlyInGameWindowTest, OptionWrittenByTheOtherProgramCountsFromTheNextStart) {
    ASSERT_TRUE(saveOnlyInGameWindow(fake.files, fake.ini, true).ok);
    EXPECT_FALSE(window.shownChecked(kOnlyInGameWindowMenuItem));

    startRemap();
    EXPECT_TRUE(window.shownChecked(kOnlyInGameWindowMenuItem));
    switchTo(kChat);
    tap(kJ);
    EXPECT_EQ(keyDownsIn(kChat), std::vector<HotkeyValue>{kJ});
}

TEST_F(OnlyInGameWindowTest,
       TriggerTypesItselfInAnotherProgramAndTheFirstAfterReturningIsRemapped) {
    turnOptionOn();
    startRemap();

    switchTo(kChat);
    tap(kJ);
    tap(kK);
    EXPECT_EQ(keyDownsIn(kChat), (std::vector<HotkeyValue>{kJ, kK}));

    switchTo(kGame);
    tap(kJ);
    EXPECT_EQ(keyDownsIn(kGame), std::vector<HotkeyValue>{kC});
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

TEST_F(OnlyInGameWindowTest, JumpKickCutShortByAnotherProgramSendsItNothingAndLeavesNoKeyDown) {
    turnOptionOn();
    startRemap();

    fake.input.physicalKeyDown(kK);
    fake.scheduler.advanceBy(milliseconds(20));
    switchTo(kChat);
    fake.input.physicalKeyUp(kK);
    fake.scheduler.advanceBy(milliseconds(1000));

    EXPECT_EQ(keyDownsIn(kGame), std::vector<HotkeyValue>{kX}) << "the jump went out, no attack";
    EXPECT_TRUE(fake.input.receivedBy(kChat).empty()) << "not even the key-up of K";
    EXPECT_TRUE(fake.input.keysHeld().empty());

    // Back in the game a jump kick plays whole.
    switchTo(kGame);
    tap(kK);
    fake.scheduler.advanceBy(milliseconds(1000));
    EXPECT_EQ(keyDownsIn(kGame), (std::vector<HotkeyValue>{kX, kX, kC, kC}));
}

TEST_F(OnlyInGameWindowTest, WithTheOptionOffAnotherProgramGetsTheGamesKeysAsBefore) {
    startRemap();
    fake.input.pressPhysicalKey(kK);
    fake.scheduler.advanceBy(milliseconds(20));
    switchTo(kChat);
    fake.scheduler.advanceBy(milliseconds(1000));
    tap(kJ);

    EXPECT_EQ(keyDownsIn(kGame), std::vector<HotkeyValue>{kX});
    EXPECT_EQ(keyDownsIn(kChat), (std::vector<HotkeyValue>{kC, kC, kC}));
    EXPECT_EQ(remapStatus(), "正在进行改键");
}

TEST_F(OnlyInGameWindowTest, MacroCutShortByAnotherProgramSendsItNothing) {
    turnOptionOn();
    auto macroWindow = fake.windows.create(macroWindowSpec(), nullptr);
    enhancement::EnhancementSettings settings = enhancement::EnhancementSettings::initial();
    for (int s = 1; s <= enhancement::kStepsPerMacro; ++s) settings.step(1, s) = 'A' + s - 1;
    settings.delayText = "100";
    enhancement::SettingsMacroSource source{settings};
    enhancement::KeyEnhancement macros{fake.input, *macroWindow, source, {nullptr, flag}};
    macros.startMacros();
    const HotkeyValue trigger = settings.macro(1).trigger;

    tap(trigger);
    fake.scheduler.advanceBy(milliseconds(140));  // two steps out
    switchTo(kChat);
    fake.scheduler.advanceBy(milliseconds(2000));
    EXPECT_EQ(keyDownsIn(kGame), (std::vector<HotkeyValue>{'A', 'B'}));
    EXPECT_TRUE(fake.input.receivedBy(kChat).empty());

    tap(trigger);
    EXPECT_EQ(keyDownsIn(kChat), std::vector<HotkeyValue>{trigger}) << "the trigger types itself";
}

TEST_F(OnlyInGameWindowTest, StatusBarSaysSoWhileAnotherProgramIsInFrontAndTheCaptionStays) {
    turnOptionOn();
    switchTo(kChat);
    EXPECT_EQ(remapStatus(), chrome::kRemapWaitingText) << "remap mode is not on yet";
    switchTo(kGame);

    startRemap();
    EXPECT_EQ(remapStatus(), "正在进行改键");
    switchTo(kChat);
    EXPECT_EQ(remapStatus(), "后台，改键暂停");
    EXPECT_EQ(window.caption(), std::string("正在进行改键    ") + testing_support::kFullCaption);
    switchTo(kGame);
    EXPECT_EQ(remapStatus(), "正在进行改键");

    switchTo(kChat);
    ASSERT_TRUE(window.click(chrome::kStopButton));
    EXPECT_EQ(remapStatus(), "已经取消改键");
    switchTo(kGame);
    switchTo(kChat);
    EXPECT_EQ(remapStatus(), "已经取消改键");

    // The option turned off: another program in front changes nothing that shows.
    switchTo(kGame);
    startRemap();
    window.chooseMenu(kOnlyInGameWindowMenuItem);
    switchTo(kChat);
    EXPECT_EQ(remapStatus(), "正在进行改键");
}

}  // namespace
}  // namespace km::engine

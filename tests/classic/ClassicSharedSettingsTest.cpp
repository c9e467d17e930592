#include "ClassicFixture.h"
#include "engine/GameKeys.h"
#include "engine/OnlyInGameWindow.h"
#include "engine/TypingPause.h"

namespace km::classic::test {
namespace {

using ::testing::ElementsAre;

constexpr HotkeyValue kKeyJ = 0x4A;
constexpr HotkeyValue kKeyK = 0x4B;

class ClassicSharedSettings : public ClassicFixture {};

TEST_F(ClassicSharedSettings, ABoundKeyReachesTheFocusedWindowAsTheGameKey) {
    engine::Bindings values{};
    values[0] = kKeyJ;  // key1: attack
    givenBindings(values);
    launch();
    main->chooseMenu("启动");
    fake.input.setFocus("game pane");

    fake.input.pressPhysicalKey(kKeyJ);
    fake.scheduler.runAll();

    const auto received = fake.input.receivedBy("game pane");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].key, engine::kKeyAttack);
    EXPECT_TRUE(received[0].down);
    EXPECT_EQ(received[1].key, engine::kKeyAttack);
    EXPECT_FALSE(received[1].down);
}

TEST_F(ClassicSharedSettings, AfterStopTheKeyReachesTheWindowAsItself) {
    engine::Bindings values{};
    values[0] = kKeyJ;
    givenBindings(values);
    launch();
    main->chooseMenu("启动");
    main->chooseMenu("停止");
    fake.input.setFocus("game pane");

    fake.input.pressPhysicalKey(kKeyJ);
    fake.scheduler.runAll();

    const auto received = fake.input.receivedBy("game pane");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].key, kKeyJ);
    EXPECT_TRUE(fake.input.synthesised().empty());
}

TEST_F(ClassicSharedSettings, StartReadsAFileTheEngineWroteAndRegistersItsTriggers) {
    givenBindings(distinctBindings());
    launch();
    main->chooseMenu("启动");

    std::vector<HotkeyValue> keys;
    for (const auto& registration : fake.input.registrations()) {
        EXPECT_EQ(registration.handler, fake.input.registrations().front().handler);
        EXPECT_EQ(registration.modifiers, platform::kNoModifiers);
        keys.push_back(registration.key);
    }
    std::vector<HotkeyValue> expected;
    for (int slot : engine::kTriggerSlots) expected.push_back(0x40 + slot);
    EXPECT_EQ(keys, expected);
    for (std::size_t i = 0; i < engine::kGameKeySlots.size(); ++i) {
        EXPECT_EQ(app->remapMode().tables().gameKeys[i], 0x40 + engine::kGameKeySlots[i]);
    }
}

TEST_F(ClassicSharedSettings, KeysSavedInTheSettingsWindowTakeEffectAtTheNextStartOnly) {
    engine::Bindings values{};
    values[0] = kKeyJ;
    givenBindings(values);
    launch();
    main->chooseMenu("启动");
    main->chooseMenu("键位设置");
    fake::FakeWindow* settings = fake.windows.find(keySettingsName());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->hotkeyValue("key1"), kKeyJ) << "filled from the file";
    settings->userSetsHotkey("key1", kKeyK);
    ASSERT_TRUE(settings->click("按钮1"));

    EXPECT_EQ(engine::readBinding(fake.files, fake.ini, 1), kKeyK);
    EXPECT_TRUE(fake.input.isRegistered(kKeyJ)) << "the old key stays until the next start";
    EXPECT_FALSE(fake.input.isRegistered(kKeyK));

    main->chooseMenu("启动");
    EXPECT_TRUE(fake.input.isRegistered(kKeyK));
    EXPECT_FALSE(fake.input.isRegistered(kKeyJ));
}

TEST_F(ClassicSharedSettings, PauseWhileTypingIsSharedWithTheFullProgramAndPausesTheTriggers) {
    engine::Bindings values{};
    values[0] = kKeyJ;
    givenBindings(values);
    ASSERT_TRUE(engine::savePauseWhileTyping(fake.files, fake.ini, true).ok);
    launch();
    EXPECT_TRUE(main->shownChecked(engine::kPauseWhileTypingMenuItem));
    main->chooseMenu("启动");
    fake.input.setFocus("game pane");

    main->pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(main->caption(), "正在进行改键（输入中暂停）    Vantorel V2.00Beat2版");
    fake.input.pressPhysicalKey(kKeyJ);
    main->pageTextFieldFocus(kGamePane, false);
    EXPECT_EQ(main->caption(), "正在进行改键    Vantorel V2.00Beat2版");
    fake.input.pressPhysicalKey(kKeyJ);
    fake.scheduler.runAll();

    std::vector<HotkeyValue> downs;
    for (const auto& event : fake.input.receivedBy("game pane"))
        if (event.down) downs.push_back(event.key);
    EXPECT_EQ(downs, (std::vector<HotkeyValue>{kKeyJ, engine::kKeyAttack}));
    EXPECT_EQ(main->caption(), "正在进行改键    Vantorel V2.00Beat2版");

    main->chooseMenu(engine::kPauseWhileTypingMenuItem);
    EXPECT_FALSE(main->shownChecked(engine::kPauseWhileTypingMenuItem));
    EXPECT_FALSE(engine::readPauseWhileTyping(fake.files, fake.ini));
    EXPECT_EQ(engine::readBinding(fake.files, fake.ini, 1), kKeyJ);
}

// The other program's option, read at start and at each F10; the classic main window is the
// program's window, the chat another program's, and the caption stays as it is.
TEST_F(ClassicSharedSettings, OnlyInGameWindowIsSharedAndLetsTriggersTypeThemselvesElsewhere) {
    engine::Bindings values{};
    values[0] = kKeyJ;
    givenBindings(values);
    launch();
    EXPECT_FALSE(main->shownChecked(engine::kOnlyInGameWindowMenuItem));
    ASSERT_TRUE(engine::saveOnlyInGameWindow(fake.files, fake.ini, true).ok);
    fake.input.markOurWindow("game pane");
    main->chooseMenu("启动");
    EXPECT_TRUE(main->shownChecked(engine::kOnlyInGameWindowMenuItem));

    fake.input.setFocus("chat");
    main->programActivated(false);
    fake.input.pressPhysicalKey(kKeyJ);
    EXPECT_EQ(main->caption(), "正在进行改键    Vantorel V2.00Beat2版");
    fake.input.setFocus("game pane");
    main->programActivated(true);
    fake.input.pressPhysicalKey(kKeyJ);
    fake.scheduler.runAll();

    auto downsIn = [&](const char* target) {
        std::vector<HotkeyValue> downs;
        for (const auto& event : fake.input.receivedBy(target))
            if (event.down) downs.push_back(event.key);
        return downs;
    };
    EXPECT_EQ(downsIn("chat"), std::vector<HotkeyValue>{kKeyJ});
    EXPECT_EQ(downsIn("game pane"), std::vector<HotkeyValue>{engine::kKeyAttack});

    main->chooseMenu(engine::kOnlyInGameWindowMenuItem);
    EXPECT_FALSE(main->shownChecked(engine::kOnlyInGameWindowMenuItem));
    EXPECT_FALSE(engine::readOnlyInGameWindow(fake.files, fake.ini));
    EXPECT_EQ(engine::readBinding(fake.files, fake.ini, 1), kKeyJ);
}

TEST_F(ClassicSharedSettings, CaptionShowsThePauseOnlyWhileRemapModeIsOn) {
    ASSERT_TRUE(engine::savePauseWhileTyping(fake.files, fake.ini, true).ok);
    launch();
    main->pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(main->caption(), "Vantorel V2.00Beat2版") << "remap mode has not started yet";

    main->chooseMenu("启动");
    EXPECT_EQ(main->caption(), "正在进行改键（输入中暂停）    Vantorel V2.00Beat2版");
    main->chooseMenu("停止");
    EXPECT_EQ(main->caption(), "已经取消改键    Vantorel V2.00Beat2版");
    main->pageTextFieldFocus(kGamePane, false);
    main->pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(main->caption(), "已经取消改键    Vantorel V2.00Beat2版");
}

}  // namespace
}  // namespace km::classic::test

#include "ShellFixture.h"
#include "engine/GameKeys.h"
#include "engine/TypingPause.h"

namespace km::shell::test {
namespace {

constexpr HotkeyValue kAttackTrigger = 0x41;  // slot 1 holds A
constexpr HotkeyValue kMacroTrigger = 0x31;   // the key 1

// What the game pane got of one press of a key: the keys that went down.
std::vector<HotkeyValue> downsOfOnePress(fake::FakePlatform& fake, HotkeyValue key) {
    fake.input.clearRecords();
    fake.input.pressPhysicalKey(key);
    fake.scheduler.runAll();
    std::vector<HotkeyValue> downs;
    for (const auto& event : fake.input.receivedBy(kGameFocus))
        if (event.down) downs.push_back(event.key);
    return downs;
}

class PauseWhileTyping : public ShellFixture {};

TEST_F(PauseWhileTyping, ItemBesideTheRemapCommandsSavesTheOptionAndTypingPausesRemapping) {
    launchRemapping();
    EXPECT_FALSE(main->shownChecked(engine::kPauseWhileTypingMenuItem));
    main->chooseMenu(engine::kPauseWhileTypingMenuItem);
    EXPECT_TRUE(main->shownChecked(engine::kPauseWhileTypingMenuItem));
    EXPECT_TRUE(engine::readPauseWhileTyping(fake.files, fake.ini));
    expectRemapOn();

    main->pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(downsOfOnePress(fake, kAttackTrigger), std::vector<HotkeyValue>{kAttackTrigger});
    EXPECT_EQ(main->statusText(chrome::kStatusBar, 1), "输入中暂停");
    EXPECT_EQ(main->caption(), kOnCaption);

    main->pageTextFieldFocus(kGamePane, false);
    EXPECT_EQ(downsOfOnePress(fake, kAttackTrigger), std::vector<HotkeyValue>{engine::kKeyAttack});
    expectRemapOn();
}

TEST_F(PauseWhileTyping, MacroTriggersStepAsideToo) {
    launch();
    main->chooseMenu(engine::kPauseWhileTypingMenuItem);
    main->chooseMenu(kMenuKeyEnhancement);
    fake::FakeWindow& macros = *enhancementWindow();
    macros.userSetsHotkey("热键1", kMacroTrigger);
    macros.userSetsHotkey("热键1_1", 0x5A);
    ASSERT_TRUE(macros.click(enhancement::kRunButton));

    main->pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(downsOfOnePress(fake, kMacroTrigger), std::vector<HotkeyValue>{kMacroTrigger});
    main->pageTextFieldFocus(kGamePane, false);
    const auto played = downsOfOnePress(fake, kMacroTrigger);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), 0x5A);
}

TEST_F(PauseWhileTyping, OffByDefaultTheFieldChangesNothing) {
    launchRemapping();
    main->pageTextFieldFocus(kGamePane, true);
    EXPECT_EQ(downsOfOnePress(fake, kAttackTrigger), std::vector<HotkeyValue>{engine::kKeyAttack});
    expectRemapOn();
}

}  // namespace
}  // namespace km::shell::test

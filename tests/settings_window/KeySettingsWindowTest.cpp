#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/BindingSlots.h"
#include "platform/fake/FakePlatform.h"
#include "settings_window/KeySettingsWindow.h"

namespace km::settings_window {
namespace {

using fake::FakeWindow;
using fake::ShownMessage;
using platform::Rect;
using platform::UnitKind;
using platform::UnitSpec;

constexpr char kPath[] = "/prog/KeySetting.hh";

platform::WindowSpec ownerSpec() {
    platform::WindowSpec spec;
    spec.name = "main";
    return spec;
}

class KeySettingsWindowTest : public testing::Test {
  protected:
    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> owner = fake.windows.create(ownerSpec(), nullptr);
    KeySettingsWindow keys{fake.platform, owner.get()};

    FakeWindow& live() {
        FakeWindow* found = fake.windows.find(kKeySettingsWindowName);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::vector<HotkeyValue> boxes() {
        std::vector<HotkeyValue> values;
        for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
            values.push_back(live().hotkeyValue(engine::slotName(slot)));
        }
        return values;
    }
    std::optional<std::string> item(int slot) const {
        return fake.ini.readItem(kPath, engine::kKeySettingsSection, engine::slotName(slot));
    }
    void writeFile(const engine::Bindings& values) {
        ASSERT_TRUE(engine::saveBindings(fake.files, fake.ini, values));
    }
};

engine::Bindings distinctValues(HotkeyValue first) {
    engine::Bindings values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = first + static_cast<HotkeyValue>(i);
    return values;
}

std::vector<HotkeyValue> asVector(const engine::Bindings& values) {
    return {values.begin(), values.end()};
}

const UnitSpec* unitAt(const platform::WindowSpec& spec, UnitKind kind, int left, int top) {
    for (const UnitSpec& unit : spec.units) {
        if (unit.kind == kind && unit.rect.left == left && unit.rect.top == top) return &unit;
    }
    return nullptr;
}

// ---- Layout -------------------------------------------------------------------------------

TEST_F(KeySettingsWindowTest, WindowIsAFixedDialogOfTheDesignersSizeOwnedByTheMainWindow) {
    keys.open();
    FakeWindow& window = live();
    EXPECT_EQ(window.caption(), "自定义键设置");
    EXPECT_EQ(window.spec().frame, platform::Frame::FixedDialog);
    EXPECT_EQ(window.bounds("").width, 300);
    EXPECT_EQ(window.bounds("").height, 488);
    EXPECT_EQ(window.owner(), owner.get());
}

TEST_F(KeySettingsWindowTest, OpensWithTheFocusInTheFirstBoxAttack) {
    keys.open();
    EXPECT_EQ(live().initiallyFocused(), "key1");
}

struct UnitCase {
    const char* name;
    UnitKind kind;
    Rect rect;
    const char* caption;
};

TEST_F(KeySettingsWindowTest, GroupsButtonAndHintStandWhereTheDesignerPutThem) {
    const std::vector<UnitCase> cases = {
        {"分组框2", UnitKind::GroupBox, {16, 8, 120, 152}, "基本键位"},
        {"分组框1", UnitKind::GroupBox, {176, 8, 104, 152}, "技能快捷键"},
        {"分组框3", UnitKind::GroupBox, {16, 168, 264, 96}, "自定义组合键1"},
        {"分组框5", UnitKind::GroupBox, {16, 272, 264, 96}, "自定义组合键2"},
        {"分组框4", UnitKind::GroupBox, {16, 400, 272, 48}, ""},
        {"按钮1", UnitKind::Button, {88, 376, 128, 24}, "保存键设置"},
    };
    keys.open();
    FakeWindow& window = live();
    for (const UnitCase& c : cases) {
        ASSERT_TRUE(window.hasUnit(c.name)) << c.name;
        const UnitSpec* unit = unitAt(window.spec(), c.kind, c.rect.left, c.rect.top);
        ASSERT_NE(unit, nullptr) << c.name;
        EXPECT_EQ(unit->name, c.name);
        EXPECT_EQ(window.bounds(c.name), c.rect) << c.name;
        EXPECT_EQ(window.text(c.name), c.caption) << c.name;
    }
}

struct BoxCase {
    int slot;
    Rect rect;
};

// Every box by its place on screen: the slot it edits follows from where it stands.
const std::vector<BoxCase> kBoxes = {
    {1, {91, 37, 37, 16}},    {2, {91, 63, 37, 16}},    {3, {91, 87, 37, 16}},
    {4, {91, 112, 37, 16}},   {5, {91, 136, 37, 16}},   {6, {224, 32, 40, 16}},
    {7, {224, 57, 40, 16}},   {8, {224, 83, 40, 16}},   {9, {224, 109, 40, 16}},
    {10, {224, 136, 40, 16}}, {11, {48, 208, 40, 16}},  {12, {104, 208, 40, 16}},
    {13, {165, 208, 40, 16}}, {14, {232, 208, 40, 16}}, {15, {48, 232, 40, 16}},
    {16, {104, 230, 40, 16}}, {17, {165, 230, 40, 16}}, {18, {232, 230, 40, 16}},
    {26, {48, 312, 40, 16}},  {24, {104, 312, 40, 16}}, {23, {165, 312, 40, 16}},
    {22, {232, 312, 40, 16}}, {25, {48, 336, 40, 16}},  {19, {104, 334, 40, 16}},
    {20, {165, 334, 40, 16}}, {21, {232, 334, 40, 16}},
};

TEST_F(KeySettingsWindowTest, TwentySixHotkeyBoxesStandAtTheirPlacesUnderTheirSlotNames) {
    keys.open();
    FakeWindow& window = live();
    std::set<int> slots;
    for (const BoxCase& box : kBoxes) {
        const UnitSpec* unit =
            unitAt(window.spec(), UnitKind::HotkeyBox, box.rect.left, box.rect.top);
        ASSERT_NE(unit, nullptr) << "slot " << box.slot;
        EXPECT_EQ(unit->name, engine::slotName(box.slot));
        EXPECT_EQ(unit->rect, box.rect) << unit->name;
        slots.insert(box.slot);
    }
    EXPECT_EQ(slots.size(), 26u);
    const auto hotkeyBoxes =
        std::count_if(window.spec().units.begin(), window.spec().units.end(),
                      [](const UnitSpec& u) { return u.kind == UnitKind::HotkeyBox; });
    EXPECT_EQ(hotkeyBoxes, 26);
}

struct LabelCase {
    const char* caption;
    Rect rect;
};

TEST_F(KeySettingsWindowTest, LabelsStandLevelWithTheirRowsWithTheirTexts) {
    const std::vector<LabelCase> cases = {
        {"攻击", {24, 37, 40, 16}},
        {"=", {71, 37, 8, 16}},
        {"右冲刺", {24, 136, 40, 16}},
        {"=", {71, 136, 8, 16}},
        {"A", {194, 32, 8, 16}},
        {"=", {208, 32, 8, 16}},
        {"W", {194, 136, 8, 16}},
        {"热键", {48, 184, 24, 16}},
        {"组合功能(同时按下)", {120, 184, 120, 16}},
        {"热键", {48, 288, 24, 16}},
        {"组合功能(逐个按)", {136, 288, 104, 16}},
        {"=", {93, 208, 8, 16}},
        {"+", {146, 208, 16, 16}},
        {"+", {212, 230, 16, 16}},
        {"=", {93, 336, 8, 16}},
        {"+", {146, 334, 16, 16}},
        {"+", {212, 312, 16, 16}},
    };
    keys.open();
    FakeWindow& window = live();
    for (const LabelCase& c : cases) {
        const UnitSpec* unit = unitAt(window.spec(), UnitKind::Label, c.rect.left, c.rect.top);
        ASSERT_NE(unit, nullptr) << c.caption << " at " << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(unit->caption, c.caption);
        EXPECT_EQ(unit->rect, c.rect) << c.caption;
    }
    const std::vector<std::pair<const char*, int>> rowNumbers = {
        {"1.", 208}, {"2.", 232}, {"1.", 312}, {"2.", 336}};
    for (const auto& [number, y] : rowNumbers) {
        const UnitSpec* unit = unitAt(window.spec(), UnitKind::Label, 29, y);
        ASSERT_NE(unit, nullptr) << number << " " << y;
        EXPECT_EQ(unit->caption, number);
    }
}

TEST_F(KeySettingsWindowTest, HintIsBlueWrappedTextInsideTheLowestGroup) {
    keys.open();
    const UnitSpec* hint = unitAt(live().spec(), UnitKind::Label, 24, 416);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->caption,
              "改键时，最好不要和已知键位冲突，或和系统默认按键冲突，否则达不到效果。");
    EXPECT_EQ(hint->rect, (Rect{24, 416, 256, 24}));
    EXPECT_EQ(hint->textColor, (platform::Rgb{0, 0, 255}));
    EXPECT_TRUE(hint->wrap);
}

TEST_F(KeySettingsWindowTest, GroupBoxesLieBeneathEveryOtherUnitAndNamesAreUnique) {
    const auto& units = keySettingsWindowSpec().units;
    const auto firstGroup = std::find_if(
        units.begin(), units.end(), [](const UnitSpec& u) { return u.kind == UnitKind::GroupBox; });
    EXPECT_EQ(std::count_if(firstGroup, units.end(),
                            [](const UnitSpec& u) { return u.kind == UnitKind::GroupBox; }),
              std::distance(firstGroup, units.end()));
    EXPECT_EQ(std::distance(firstGroup, units.end()), 5);
    std::set<std::string> names;
    for (const UnitSpec& unit : units) {
        EXPECT_TRUE(unit.parent.empty()) << unit.name;
        EXPECT_TRUE(names.insert(unit.name).second) << unit.name;
    }
}

// ---- Opening and saving -------------------------------------------------------------------

TEST_F(KeySettingsWindowTest, WithNoFileTheBoxesAreEmptyAndSavingAtOnceWritesTwentySixZeros) {
    keys.open();
    EXPECT_TRUE(live().isVisible());
    EXPECT_EQ(boxes(), std::vector<HotkeyValue>(26, 0));

    ASSERT_TRUE(live().click(kSaveButton));

    for (int slot = 1; slot <= engine::kSlotCount; ++slot) EXPECT_EQ(item(slot), "0") << slot;
    EXPECT_EQ(fake.desktop.messages(),
              (std::vector<ShownMessage>{{"保存设置成功！", "成功提示", false}}));
    EXPECT_FALSE(keys.isOpen());
    EXPECT_EQ(keys.window(), nullptr);
    EXPECT_EQ(fake.windows.find(kKeySettingsWindowName), nullptr);
}

TEST_F(KeySettingsWindowTest, WindowStaysOpenWhileTheSuccessMessageIsReadAndClosesAfter) {
    std::vector<bool> openWhileShown;
    fake.desktop.setMessageHandler(
        [&](const ShownMessage&) { openWhileShown.push_back(keys.isOpen()); });
    keys.open();
    live().click(kSaveButton);
    EXPECT_EQ(openWhileShown, std::vector<bool>{true});
    EXPECT_FALSE(keys.isOpen());
}

TEST_F(KeySettingsWindowTest, EachOpeningShowsWhatTheFileHoldsAtThatMoment) {
    writeFile(distinctValues(40));
    keys.open();
    EXPECT_EQ(boxes(), asVector(distinctValues(40)));
    live().closeBox();

    writeFile(distinctValues(70));
    keys.open();
    EXPECT_EQ(boxes(), asVector(distinctValues(70)));
}

TEST_F(KeySettingsWindowTest, ReopeningAfterASaveShowsTheSavedKeys) {
    keys.open();
    live().userSetsHotkey("key1", 74);
    live().userSetsHotkey("key26", 88);
    live().click(kSaveButton);

    keys.open();
    std::vector<HotkeyValue> expected(26, 0);
    expected[0] = 74;
    expected[25] = 88;
    EXPECT_EQ(boxes(), expected);
}

TEST_F(KeySettingsWindowTest, AKeyTypedIntoABoxIsSavedUnderTheSlotOfItsPlaceOnScreen) {
    keys.open();
    FakeWindow& window = live();
    for (const BoxCase& box : kBoxes) {
        const UnitSpec* unit =
            unitAt(window.spec(), UnitKind::HotkeyBox, box.rect.left, box.rect.top);
        ASSERT_NE(unit, nullptr);
        window.userSetsHotkey(unit->name, 1000 + box.slot);
    }
    window.click(kSaveButton);
    for (const BoxCase& box : kBoxes) {
        EXPECT_EQ(item(box.slot), std::to_string(1000 + box.slot)) << "slot " << box.slot;
    }
}

TEST_F(KeySettingsWindowTest, LeftmostGameKeyOfTheSecondCombinationGroupsFirstRowIsKey24) {
    keys.open();
    const UnitSpec* leftmost = unitAt(live().spec(), UnitKind::HotkeyBox, 104, 312);
    ASSERT_NE(leftmost, nullptr);
    live().userSetsHotkey(leftmost->name, 65);
    live().click(kSaveButton);
    EXPECT_EQ(item(24), "65");
    EXPECT_EQ(item(23), "0");
    EXPECT_EQ(item(22), "0");
}

TEST_F(KeySettingsWindowTest, CloseBoxAfterEditsWritesNothingAndTheNextOpeningShowsTheFile) {
    writeFile(distinctValues(50));
    const auto before = fake.files.contents(kPath);
    const int replacements = fake.files.replaceCount();
    keys.open();
    live().userSetsHotkey("key1", 99);
    live().userSetsHotkey("key24", 98);
    live().closeBox();

    EXPECT_FALSE(keys.isOpen());
    EXPECT_EQ(fake.files.contents(kPath), before);
    EXPECT_EQ(fake.files.replaceCount(), replacements);
    EXPECT_TRUE(fake.desktop.messages().empty());
    keys.open();
    EXPECT_EQ(boxes(), asVector(distinctValues(50)));
}

TEST_F(KeySettingsWindowTest, OpeningWhileOpenShowsTheSameWindowWithWhatTheUserTyped) {
    keys.open();
    live().userSetsHotkey("key5", 66);
    live().hide();
    writeFile(distinctValues(10));

    keys.open();
    EXPECT_EQ(fake.windows.createdNames().size(), 2u);  // the owner and one key settings window
    EXPECT_TRUE(live().isVisible());
    EXPECT_EQ(live().hotkeyValue("key5"), 66);
    EXPECT_EQ(live().hotkeyValue("key1"), 0);
}

// ---- A save that fails --------------------------------------------------------------------

TEST_F(KeySettingsWindowTest, FailedSaveNamesTheFileAndKeepsTheWindowOpenWithTheTypedKeys) {
    writeFile(distinctValues(30));
    const auto before = fake.files.contents(kPath);
    fake.files.failReplacementsOf(kPath);
    keys.open();
    live().userSetsHotkey("key3", 77);

    live().click(kSaveButton);

    ASSERT_EQ(fake.desktop.messages().size(), 1u);
    const ShownMessage& shown = fake.desktop.messages().front();
    EXPECT_TRUE(shown.isError);
    EXPECT_EQ(shown.title, "保存失败");
    EXPECT_NE(shown.text.find(kPath), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("模拟的写入失败"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("成功"), std::string::npos) << shown.text;
    EXPECT_TRUE(keys.isOpen());
    EXPECT_EQ(live().hotkeyValue("key3"), 77);
    EXPECT_EQ(fake.files.contents(kPath), before);
}

TEST_F(KeySettingsWindowTest, SavingAgainAfterTheCauseIsMendedWritesWhatWasTyped) {
    fake.files.failReplacementsOf(kPath);
    keys.open();
    live().userSetsHotkey("key3", 77);
    live().click(kSaveButton);
    fake.files.clearFailures();

    live().click(kSaveButton);

    EXPECT_EQ(item(3), "77");
    ASSERT_EQ(fake.desktop.messages().size(), 2u);
    EXPECT_EQ(fake.desktop.messages().back(), (ShownMessage{"保存设置成功！", "成功提示", false}));
    EXPECT_FALSE(keys.isOpen());
}

// ---- Modal opening ------------------------------------------------------------------------

TEST_F(KeySettingsWindowTest, ModalOpeningFillsTheBoxesAndReturnsOnceTheUserHasSaved) {
    writeFile(distinctValues(20));
    std::vector<HotkeyValue> seen;
    fake.windows.setModalHandler([&](FakeWindow& window) {
        EXPECT_TRUE(window.wasModal());
        EXPECT_EQ(window.owner(), owner.get());
        seen = boxes();
        window.userSetsHotkey("key2", 90);
        window.click(kSaveButton);
    });

    keys.openModal();

    EXPECT_EQ(seen, asVector(distinctValues(20)));
    EXPECT_EQ(item(2), "90");
    EXPECT_FALSE(keys.isOpen());
    EXPECT_EQ(keys.window(), nullptr);
}

TEST_F(KeySettingsWindowTest, ModalWindowClosedByItsCloseBoxWritesNothing) {
    fake.windows.setModalHandler([](FakeWindow& window) { window.userSetsHotkey("key2", 90); });
    keys.openModal();
    EXPECT_FALSE(fake.files.contents(kPath).has_value());
    EXPECT_FALSE(keys.isOpen());
    EXPECT_TRUE(fake.desktop.messages().empty());
}

}  // namespace
}  // namespace km::settings_window

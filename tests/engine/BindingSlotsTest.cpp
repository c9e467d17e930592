#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/BindingSlots.h"
#include "platform/fake/FakePlatform.h"

namespace km::engine {
namespace {

constexpr char kPath[] = "/prog/KeySetting.hh";

class BindingSlotsTest : public testing::Test {
  protected:
    Bindings load() const { return loadBindings(fake.files, fake.ini); }
    Status save(const Bindings& values) { return saveBindings(fake.files, fake.ini, values); }
    fake::FakePlatform fake;
};

Bindings withSlots(const std::map<int, HotkeyValue>& slots) {
    Bindings values{};
    for (const auto& [slot, value] : slots) values[static_cast<std::size_t>(slot - 1)] = value;
    return values;
}

TEST_F(BindingSlotsTest, MissingFileGivesTwentySixZeros) {
    EXPECT_EQ(load(), Bindings{});
    EXPECT_FALSE(fake.files.fileExists(kPath));
}

TEST_F(BindingSlotsTest, SavingEveryBoxEmptyWritesAllItemsAsZeroInSlotOrder) {
    ASSERT_TRUE(save(Bindings{}).ok);

    std::string expected = "[UserSetting]\r\n";
    for (int slot = 1; slot <= kSlotCount; ++slot)
        expected += "key" + std::to_string(slot) + "=0\r\n";
    EXPECT_EQ(fake.files.contents(kPath), expected);
    EXPECT_EQ(load(), Bindings{});
}

TEST_F(BindingSlotsTest, FirstSaveListsTheSlotsInOrderWithTheirDecimalValues) {
    ASSERT_TRUE(save(withSlots({{1, 74}, {2, 75}})).ok);

    const std::string text = fake.files.contents(kPath).value_or("");
    EXPECT_TRUE(text.starts_with("[UserSetting]\r\nkey1=74\r\nkey2=75\r\nkey3=0\r\nkey4=0\r\n"))
        << text;
    EXPECT_TRUE(text.ends_with("key25=0\r\nkey26=0\r\n"));
}

struct ReadCase {
    const char* rule;
    std::string file;
    std::map<int, HotkeyValue> slots;  // every other slot reads 0
};

TEST_F(BindingSlotsTest, ReadingGivesWhatTheFileHoldsAndZeroForEverythingElse) {
    const std::vector<ReadCase> cases = {
        {"only key1 and key7", "[UserSetting]\r\nkey1=74\r\nkey7=83\r\n", {{1, 74}, {7, 83}}},
        {"empty value", "[UserSetting]\r\nkey1=\r\nkey2=88\r\n", {{2, 88}}},
        {"leading zero in the name is another item", "[UserSetting]\r\nkey07=83\r\n", {}},
        {"other section", "[Other]\r\nkey1=74\r\n", {}},
        {"not a number", "[UserSetting]\r\nkey3=abc\r\n", {}},
        {"fraction dropped", "[UserSetting]\r\nkey3=65.9\r\n", {{3, 65}}},
        {"negative", "[UserSetting]\r\nkey26=-1\r\n", {{26, -1}}},
        {"hand-edited with LF and blanks",
         "[UserSetting]\nkey10 = 87\nkey11=  49\n",
         {{10, 87}, {11, 49}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        fake.files.setFile(kPath, c.file);
        EXPECT_EQ(load(), withSlots(c.slots));
    }
}

TEST_F(BindingSlotsTest, EachReadTakesTheFileAsItIsAtThatMoment) {
    fake.files.setFile(kPath, "[UserSetting]\r\nkey5=39\r\n");
    EXPECT_EQ(readBinding(fake.files, fake.ini, 5), 39);
    fake.files.setFile(kPath, "[UserSetting]\r\nkey5=37\r\n");
    EXPECT_EQ(readBinding(fake.files, fake.ini, 5), 37);
    fake.files.removeFile(kPath);
    EXPECT_EQ(readBinding(fake.files, fake.ini, 5), 0);
}

TEST_F(BindingSlotsTest, SavingOverAFileKeepsItsOtherSectionsAndKeys) {
    fake.files.setFile(kPath,
                       "[Other]\r\na=1\r\n[UserSetting]\r\nnote=hand written\r\nkey3=99\r\n"
                       "[Tail]\r\nb=2\r\n");
    const Bindings values = withSlots({{3, 67}, {26, 88}});

    ASSERT_TRUE(save(values).ok);

    const std::string text = fake.files.contents(kPath).value_or("");
    EXPECT_TRUE(
        text.starts_with("[Other]\r\na=1\r\n[UserSetting]\r\nnote=hand written\r\nkey3=67\r\n"))
        << text;
    EXPECT_TRUE(text.ends_with("[Tail]\r\nb=2\r\n")) << text;
    EXPECT_EQ(fake.ini.readItem(kPath, "Other", "a"), "1");
    EXPECT_EQ(fake.ini.readItem(kPath, "UserSetting", "note"), "hand written");
    EXPECT_EQ(load(), values);
}

TEST_F(BindingSlotsTest, SaveThenLoadGivesBackAnyValueAHotkeyBoxCanHold) {
    const std::vector<HotkeyValue> values = {0,
                                             65,
                                             37,
                                             112,
                                             -1,
                                             std::numeric_limits<std::int32_t>::max(),
                                             std::numeric_limits<std::int32_t>::min(),
                                             0x10041};
    for (HotkeyValue value : values) {
        SCOPED_TRACE(value);
        Bindings all{};
        all.fill(value);
        ASSERT_TRUE(save(all).ok);
        EXPECT_EQ(load(), all);
    }
    Bindings mixed{};
    for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = values[i % values.size()];
    ASSERT_TRUE(save(mixed).ok);
    EXPECT_EQ(load(), mixed);
}

TEST_F(BindingSlotsTest, SlotNamesCarryNoLeadingZeros) {
    EXPECT_EQ(slotName(1), "key1");
    EXPECT_EQ(slotName(7), "key7");
    EXPECT_EQ(slotName(26), "key26");
}

// A program directory with the Windows separator, to see the path put together from both.
class WindowsStyleFiles final : public platform::FileSystem {
  public:
    std::string programDirectory() const override { return "C:\\Games\\Vantorel"; }
    char pathSeparator() const override { return '\\'; }
    bool fileExists(std::string_view) const override { return false; }
    std::optional<std::string> read(std::string_view, std::string&) const override {
        return std::nullopt;
    }
    Status replaceFile(std::string_view, std::string_view) override { return Status::success(); }
    void removeLeftoversOf(std::string_view) override {}
};

TEST_F(BindingSlotsTest, PathIsTheProgramDirectoryTheSeparatorAndTheFileName) {
    EXPECT_EQ(keySettingsPath(WindowsStyleFiles{}), "C:\\Games\\Vantorel\\KeySetting.hh");
    EXPECT_EQ(keySettingsPath(fake.files), kPath);
}

TEST_F(BindingSlotsTest, FailedSaveSaysWhyAndLeavesTheOldFileAsItWas) {
    const std::string old = "[UserSetting]\r\nkey1=74\r\n";
    fake.files.setFile(kPath, old);
    fake.files.failReplacementsOf(kPath);

    const Status status = save(withSlots({{1, 75}}));

    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.empty());
    EXPECT_EQ(fake.files.contents(kPath), old);
    EXPECT_EQ(load(), withSlots({{1, 74}}));
}

TEST_F(BindingSlotsTest, FailedSaveOfANewFileCreatesNothing) {
    fake.files.failReplacementsOf(kPath);

    EXPECT_FALSE(save(withSlots({{1, 75}})).ok);
    EXPECT_FALSE(fake.files.fileExists(kPath));
}

}  // namespace
}  // namespace km::engine

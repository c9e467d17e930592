#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enhancement/EnhancementSettings.h"
#include "platform/fake/FakePlatform.h"

namespace km::enhancement {
namespace {

constexpr char kPath[] = "/prog/mykey.ini";

class EnhancementSettingsTest : public testing::Test {
  protected:
    Status save(const EnhancementSettings& settings) {
        return saveEnhancementSettings(fake.files, fake.ini, settings);
    }
    void load(EnhancementSettings& settings) const {
        loadEnhancementSettings(fake.files, fake.ini, settings);
    }
    // The file as the program's text, whatever its encoding on disk.
    std::string fileText() const {
        return fake.codec.gbkToUtf8(fake.files.contents(kPath).value_or(""));
    }
    void setFileText(const std::string& utf8) {
        fake.files.setFile(kPath, fake.codec.utf8ToGbk(utf8));
    }

    fake::FakePlatform fake;
};

// Every key value distinct, so that a value landing in the wrong place shows.
EnhancementSettings distinctSettings(std::string delay) {
    EnhancementSettings settings;
    for (int m = 1; m <= kMacroCount; ++m) {
        settings.macro(m).trigger = 0x70 + m;
        for (int s = 1; s <= kStepsPerMacro; ++s) settings.step(m, s) = 1000 * m + s;
    }
    settings.delayText = std::move(delay);
    return settings;
}

bool allKeysZero(const EnhancementSettings& settings) {
    for (const auto& macro : settings.macros) {
        if (macro.trigger != 0) return false;
        for (HotkeyValue step : macro.steps) {
            if (step != 0) return false;
        }
    }
    return true;
}

TEST_F(EnhancementSettingsTest, InitialValuesAreTheKeys09876NoStepsAndTenMilliseconds) {
    const EnhancementSettings settings = EnhancementSettings::initial();
    std::vector<HotkeyValue> triggers;
    for (const auto& macro : settings.macros) {
        triggers.push_back(macro.trigger);
        for (HotkeyValue step : macro.steps) EXPECT_EQ(step, 0);
    }
    EXPECT_EQ(triggers, (std::vector<HotkeyValue>{48, 57, 56, 55, 54}));
    EXPECT_EQ(settings.delayText, "10");
}

TEST_F(EnhancementSettingsTest, FirstSaveOfTheInitialValuesWritesTheFileInItsOrderInGbk) {
    ASSERT_TRUE(save(EnhancementSettings::initial()).ok);

    std::string expected =
        "[延迟]\r\n时间=10\r\n[热键]\r\n热键1=48\r\n热键2=57\r\n热键3=56\r\n"
        "热键4=55\r\n热键5=54\r\n";
    for (int m = 1; m <= kMacroCount; ++m) {
        expected += "[热键" + std::to_string(m) + "]\r\n";
        for (int s = 1; s <= kStepsPerMacro; ++s) {
            expected += "热键" + std::to_string(m) + "_" + std::to_string(s) + "=0\r\n";
        }
    }
    EXPECT_EQ(fileText(), expected);
    // On disk: "[延迟]" and "时间=" as GBK bytes.
    EXPECT_TRUE(
        fake.files.contents(kPath)->starts_with("[\xD1\xD3\xB3\xD9]\r\n\xCA\xB1\xBC\xE4=10\r\n"));
}

TEST_F(EnhancementSettingsTest, SaveThenLoadGivesBackEveryValueAndTheDelayTextAsTyped) {
    for (const std::string delay : {"10", "2.9", "", "abc", "10 毫秒", "-5"}) {
        SCOPED_TRACE(delay);
        const EnhancementSettings saved = distinctSettings(delay);
        ASSERT_TRUE(save(saved).ok);

        EnhancementSettings loaded = EnhancementSettings::initial();
        load(loaded);

        EXPECT_EQ(loaded.delayText, delay);
        for (int m = 1; m <= kMacroCount; ++m) {
            EXPECT_EQ(loaded.macro(m).trigger, saved.macro(m).trigger) << m;
            EXPECT_EQ(loaded.macro(m).steps, saved.macro(m).steps) << m;
        }
    }
}

TEST_F(EnhancementSettingsTest, LoadingWithoutAFileClearsEveryKeyAndKeepsTheDelay) {
    EnhancementSettings settings = distinctSettings("37");
    load(settings);
    EXPECT_TRUE(allKeysZero(settings));
    EXPECT_EQ(settings.delayText, "37");
}

struct LoadCase {
    const char* rule;
    std::string file;
    std::string delay;
    HotkeyValue trigger2;
    HotkeyValue step3_10;
};

TEST_F(EnhancementSettingsTest, LoadingTakesWhatTheFileHoldsAndZeroForMissingKeys) {
    const std::vector<LoadCase> cases = {
        {"only the delay section", "[延迟]\r\n时间=25\r\n", "25", 0, 0},
        {"delay present but empty", "[延迟]\r\n时间=\r\n", "", 0, 0},
        {"delay missing from its section", "[延迟]\r\n其他=1\r\n", "old", 0, 0},
        {"fraction dropped", "[热键3]\r\n热键3_10=65.9\r\n[热键]\r\n热键2=57\r\n", "old", 57, 65},
        {"empty value", "[热键]\r\n热键2=\r\n[热键3]\r\n热键3_10=\r\n", "old", 0, 0},
        {"not a number", "[热键]\r\n热键2=abc\r\n[热键3]\r\n热键3_10=xyz\r\n", "old", 0, 0},
        {"step key in the wrong section", "[热键1]\r\n热键3_10=66\r\n", "old", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        setFileText(c.file);
        EnhancementSettings settings = distinctSettings("old");
        load(settings);
        EXPECT_EQ(settings.delayText, c.delay);
        EXPECT_EQ(settings.macro(2).trigger, c.trigger2);
        EXPECT_EQ(settings.step(3, 10), c.step3_10);
        EXPECT_EQ(settings.macro(1).trigger, 0);
        EXPECT_EQ(settings.step(1, 1), 0);
    }
}

TEST_F(EnhancementSettingsTest, SavingKeepsTheFilesOtherSectionsAndKeys) {
    setFileText("[备注]\r\n作者=玩家\r\n[热键]\r\n说明=自己写的\r\n热键1=1\r\n");

    ASSERT_TRUE(save(distinctSettings("10")).ok);

    const std::string text = fileText();
    EXPECT_TRUE(text.starts_with("[备注]\r\n作者=玩家\r\n[热键]\r\n说明=自己写的\r\n热键1=113\r\n"))
        << text;
    EXPECT_EQ(fake.ini.readItem(kPath, "备注", "作者"), "玩家");
    EnhancementSettings loaded;
    load(loaded);
    EXPECT_EQ(loaded.macro(5).steps, distinctSettings("10").macro(5).steps);
}

TEST_F(EnhancementSettingsTest, FailedSaveSaysWhyAndKeepsTheOldFile) {
    setFileText("[延迟]\r\n时间=20\r\n");
    const std::string old = *fake.files.contents(kPath);
    fake.files.failReplacementsOf(kPath);

    const Status status = save(distinctSettings("10"));

    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.empty());
    EXPECT_EQ(fake.files.contents(kPath), old);
}

TEST_F(EnhancementSettingsTest, NamesAndStepNumbers) {
    EXPECT_EQ(enhancementFilePath(fake.files), kPath);
    EXPECT_EQ(macroName(3), "热键3");
    EXPECT_EQ(stepName(1, 10), "热键1_10");
    EXPECT_EQ(stepName(5, 1), "热键5_1");
    struct Numbered {
        int m, s, number;
    };
    for (const Numbered n :
         {Numbered{1, 1, 1}, Numbered{1, 10, 10}, Numbered{2, 1, 11}, Numbered{5, 10, 50}}) {
        EXPECT_EQ(stepNumber(n.m, n.s), n.number) << n.m << "_" << n.s;
    }
}

}  // namespace
}  // namespace km::enhancement

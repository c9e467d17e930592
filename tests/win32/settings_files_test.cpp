// Both settings files through the whole Windows stack: the program's INI store over the Windows
// file system and code page 936, in a folder whose name is Chinese.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/BindingSlots.h"
#include "enhancement/EnhancementSettings.h"
#include "platform/ini/IniFileStore.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "tests/win32/ScratchFolder.h"

namespace km::win32 {
namespace {

using win32test::FolderFiles;

class SettingsFilesInAChineseFolder : public ::testing::Test {
  protected:
    const win32test::ScratchFolder folder_{L"按键设置"};
    FolderFiles files{toUtf8(folder_.path())};
    Win32TextCodec codec;
    platform::IniFileStore ini{files, codec};
};

TEST_F(SettingsFilesInAChineseFolder, BindingsSaveAndReadBackBesideTheProgram) {
    engine::Bindings saved{};
    saved[0] = 74;   // key1: J
    saved[2] = 75;   // key3: K
    saved[23] = 37;  // key24: Left arrow
    const Status status = engine::saveBindings(files, ini, saved);
    ASSERT_TRUE(status.ok) << status.error;

    EXPECT_EQ(engine::loadBindings(files, ini), saved);
    const auto bytes = files.readFile(engine::keySettingsPath(files));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_NE(engine::keySettingsPath(files).find("按键设置-"), std::string::npos);
    EXPECT_EQ(bytes->substr(0, 36), "[UserSetting]\r\nkey1=74\r\nkey2=0\r\nkey3");
}

TEST_F(SettingsFilesInAChineseFolder, KeyEnhancementSettingsAreGbkOnDiskAndRoundTrip) {
    auto saved = enhancement::EnhancementSettings::initial();
    saved.delayText = "2.9 毫秒";
    saved.step(3, 10) = 65;
    ASSERT_TRUE(enhancement::saveEnhancementSettings(files, ini, saved));

    const auto bytes = files.readFile(enhancement::enhancementFilePath(files));
    ASSERT_TRUE(bytes.has_value());
    // [延迟] / 时间= / 毫秒 in code page 936.
    EXPECT_EQ(bytes->substr(0, 10), "[\xD1\xD3\xB3\xD9]\r\n\xCA\xB1");
    EXPECT_NE(bytes->find("\xBA\xC1\xC3\xEB"), std::string::npos);

    auto loaded = enhancement::EnhancementSettings::initial();
    loaded.delayText = "unchanged";
    enhancement::loadEnhancementSettings(files, ini, loaded);
    EXPECT_EQ(loaded.delayText, saved.delayText);
    EXPECT_EQ(loaded.step(3, 10), 65);
    EXPECT_EQ(loaded.macro(2).trigger, 57);
}

// Notepad's "Unicode" save with quoted values, as a player may leave the key settings file.
TEST_F(SettingsFilesInAChineseFolder, Utf16FileWithQuotedValuesLoadsAndStaysUtf16) {
    const std::wstring text = L"; 我的键\r\n[UserSetting]\r\nkey1=\"74\"\r\nkey2='75'\r\n";
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    const std::string path = engine::keySettingsPath(files);
    ASSERT_TRUE(files.replaceFile(path, bytes).ok);

    const engine::Bindings loaded = engine::loadBindings(files, ini);
    EXPECT_EQ(loaded[0], 74);
    EXPECT_EQ(loaded[1], 75);

    engine::Bindings saved = loaded;
    saved[0] = 88;
    ASSERT_TRUE(engine::saveBindings(files, ini, saved));
    const auto after = files.readFile(path);
    ASSERT_TRUE(after.has_value());
    ASSERT_TRUE(after->starts_with("\xFF\xFE"));
    const std::wstring afterText(reinterpret_cast<const wchar_t*>(after->data() + 2),
                                 (after->size() - 2) / 2);
    EXPECT_TRUE(afterText.starts_with(L"; 我的键\r\n[UserSetting]\r\nkey1=88\r\nkey2=75\r\n"))
        << toUtf8(afterText);
    EXPECT_EQ(engine::loadBindings(files, ini), saved);
}

TEST_F(SettingsFilesInAChineseFolder, ReadOnlyKeySettingsFileFailsTheSaveAndKeepsItsKeys) {
    engine::Bindings first{};
    first[0] = 74;
    ASSERT_TRUE(engine::saveBindings(files, ini, first));
    const std::string path = engine::keySettingsPath(files);
    const std::wstring widePath = toWide(path);
    ASSERT_TRUE(SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_READONLY));

    engine::Bindings second{};
    second[0] = 88;
    const Status status = engine::saveBindings(files, ini, second);

    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.error.find(path), std::string::npos) << status.error;
    EXPECT_EQ(engine::readBinding(files, ini, 1), 74);
}

}  // namespace
}  // namespace km::win32

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Conversions.h"
#include "platform/fake/MemoryFileSystem.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"

namespace km::platform {
namespace {

const std::string kPath = "/prog/mykey.ini";

class IniFileStoreTest : public ::testing::Test {
  protected:
    Status write(const std::string& section, const std::string& key, const std::string& value) {
        IniItem item{section, key, value};
        return store.writeItems(kPath, {&item, 1});
    }

    fake::MemoryFileSystem files;
    IconvGbkCodec codec;
    IniFileStore store{files, codec};
};

TEST_F(IniFileStoreTest, StoresChineseNamesAsGbk) {
    ASSERT_TRUE(write("延迟", "时间", "10").ok);
    EXPECT_EQ(files.contents(kPath), "\x5B\xD1\xD3\xB3\xD9\x5D\r\n\xCA\xB1\xBC\xE4=10\r\n");
    EXPECT_EQ(store.readItem(kPath, "延迟", "时间"), "10");
}

TEST_F(IniFileStoreTest, ReadsChineseNamesAndValuesFromGbkBytes) {
    files.setFile(kPath,
                  "[\xC8\xC8\xBC\xFC]\r\n\xC8\xC8\xBC\xFC"
                  "1=\xD1\xD3\xB3\xD9\r\n");
    EXPECT_EQ(store.readItem(kPath, "热键", "热键1"), "延迟");
    EXPECT_EQ(store.readItem(kPath, "热键", "热键2"), std::nullopt);
    EXPECT_EQ(store.readItem(kPath, "延迟", "热键1"), std::nullopt);
}

TEST_F(IniFileStoreTest, WritesTheKeyEnhancementFileInTheOrderOfItsItems) {
    std::vector<IniItem> items = {{"延迟", "时间", "10"}};
    const int triggers[] = {48, 57, 56, 55, 54};
    for (int m = 1; m <= 5; ++m) {
        items.push_back({"热键", "热键" + intToText(m), intToText(triggers[m - 1])});
    }
    for (int m = 1; m <= 5; ++m) {
        for (int s = 1; s <= 10; ++s) {
            items.push_back(
                {"热键" + intToText(m), "热键" + intToText(m) + "_" + intToText(s), "0"});
        }
    }
    for (const IniItem& item : items) ASSERT_TRUE(write(item.section, item.key, item.value).ok);

    std::string expected =
        "[延迟]\r\n时间=10\r\n[热键]\r\n热键1=48\r\n热键2=57\r\n热键3=56\r\n热键4=55\r\n"
        "热键5=54\r\n";
    for (int m = 1; m <= 5; ++m) {
        expected += "[热键" + intToText(m) + "]\r\n";
        for (int s = 1; s <= 10; ++s) {
            expected += "热键" + intToText(m) + "_" + intToText(s) + "=0\r\n";
        }
    }
    std::optional<std::string> onDisk = files.contents(kPath);
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_TRUE(
        onDisk->starts_with("\x5B\xD1\xD3\xB3\xD9\x5D\r\n\xCA\xB1\xBC\xE4=10\r\n"
                            "\x5B\xC8\xC8\xBC\xFC\x5D\r\n\xC8\xC8\xBC\xFC"
                            "1=48\r\n"));
    EXPECT_EQ(codec.gbkToUtf8(*onDisk), expected);

    // One call with all items gives the same file, in one replacement.
    fake::MemoryFileSystem otherFiles;
    IniFileStore otherStore{otherFiles, codec};
    ASSERT_TRUE(otherStore.writeItems(kPath, items).ok);
    EXPECT_EQ(otherFiles.contents(kPath), onDisk);
    EXPECT_EQ(otherFiles.replaceCount(), 1);
}

TEST_F(IniFileStoreTest, SavingOverAFileKeepsEverythingElse) {
    const std::string before =
        "; my keys\n[Other]\nkey1=1\n[usersetting]\nkey1=5\nmine=yes\n\n[Tail]\nx=1";
    files.setFile(kPath, before);
    std::vector<IniItem> items = {{"UserSetting", "key1", "74"}, {"UserSetting", "key2", "75"}};
    ASSERT_TRUE(store.writeItems(kPath, items).ok);
    EXPECT_EQ(files.contents(kPath),
              "; my keys\n[Other]\nkey1=1\n[usersetting]\nkey1=74\nmine=yes\nkey2=75\n\n"
              "[Tail]\nx=1");
}

TEST_F(IniFileStoreTest, MissingFileReadsAsMissingItems) {
    EXPECT_EQ(store.readItem(kPath, "延迟", "时间"), std::nullopt);
    files.setFile(kPath, "[延迟]\r\n");
    files.failReadsOf(kPath);
    EXPECT_EQ(store.readItem(kPath, "延迟", "时间"), std::nullopt);
}

TEST_F(IniFileStoreTest, FailedReplacementLeavesTheOldFile) {
    const std::string before = "[UserSetting]\r\nkey1=74\r\n";
    files.setFile(kPath, before);
    files.failReplacementsOf(kPath);
    Status saved = write("UserSetting", "key1", "0");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(kPath), std::string::npos) << saved.error;
    EXPECT_EQ(files.contents(kPath), before);
}

TEST_F(IniFileStoreTest, UnreadableExistingFileIsNotOverwritten) {
    const std::string before = "[UserSetting]\r\nkey1=74\r\n";
    files.setFile(kPath, before);
    files.failReadsOf(kPath);
    Status saved = write("UserSetting", "key2", "1");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(kPath), std::string::npos) << saved.error;
    EXPECT_NE(saved.error.find("没有权限"), std::string::npos) << "the reason: " << saved.error;
    EXPECT_EQ(files.replaceCount(), 0);
    EXPECT_EQ(files.contents(kPath), before);
}

TEST_F(IniFileStoreTest, RefusedNameSavesNothing) {
    files.setFile(kPath, "[S]\r\nk=1\r\n");
    std::vector<IniItem> items = {{"S", "k", "2"}, {"S", "a=b", "3"}};
    EXPECT_FALSE(store.writeItems(kPath, items).ok);
    EXPECT_EQ(files.contents(kPath), "[S]\r\nk=1\r\n");
}

TEST_F(IniFileStoreTest, FileWithByteOrderMarkStaysUtf8) {
    files.setFile(kPath, "\xEF\xBB\xBF[延迟]\r\n时间=25\r\n");
    EXPECT_EQ(store.readItem(kPath, "延迟", "时间"), "25");
    ASSERT_TRUE(write("延迟", "时间", "延30").ok);
    ASSERT_TRUE(write("热键", "热键1", "48").ok);
    EXPECT_EQ(files.contents(kPath), "\xEF\xBB\xBF[延迟]\r\n时间=延30\r\n[热键]\r\n热键1=48\r\n");
    EXPECT_EQ(store.readItem(kPath, "延迟", "时间"), "延30");
}

TEST_F(IniFileStoreTest, TextGbkCannotHoldOrDecodeStillLoads) {
    ASSERT_TRUE(write("S", "k", "a😀b").ok);
    EXPECT_EQ(store.readItem(kPath, "S", "k"), "a?b");
    files.setFile(kPath, "[S]\r\nk=x\xFFy\x81\r\n");
    EXPECT_EQ(store.readItem(kPath, "S", "k"), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

// UTF-16 bytes behind their byte-order mark, as an editor's "Unicode" (little-endian) or
// "Unicode big endian" save writes them.
std::string utf16File(std::u16string_view text, bool bigEndian = false) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

std::string utf16BeFile(std::u16string_view text) {
    return utf16File(text, true);
}

struct FileCase {
    std::string what;
    std::string bytes;  // the file on disk
    std::string section;
    std::string key;
    std::optional<std::string> expected;
};

// What the system's own INI item read gives for hand-edited and foreign files.
TEST_F(IniFileStoreTest, ReadsFilesAsTheSystemReaderDoes) {
    const std::string k = "[UserSetting]\r\n";
    const std::vector<FileCase> cases = {
        {"double quotes removed", k + "key1=\"74\"\r\n", "UserSetting", "key1", "74"},
        {"single quotes removed", k + "key1='74'\r\n", "UserSetting", "key1", "74"},
        {"quotes inside blanks", k + "key1 =  \"74\" \t\r\n", "UserSetting", "key1", "74"},
        {"blanks inside quotes kept", k + "key1=\" 7 \"\r\n", "UserSetting", "key1", " 7 "},
        {"only one pair removed", k + "key1=\"\"74\"\"\r\n", "UserSetting", "key1", "\"74\""},
        {"quotes inside the value kept", k + "key1=\"7\"4\"\r\n", "UserSetting", "key1", "7\"4"},
        {"empty quotes", k + "key1=\"\"\r\n", "UserSetting", "key1", ""},
        {"opening quote alone stays", k + "key1=\"74\r\n", "UserSetting", "key1", "\"74"},
        {"closing quote alone stays", k + "key1=74'\r\n", "UserSetting", "key1", "74'"},
        {"different quotes stay", k + "key1=\"74'\r\n", "UserSetting", "key1", "\"74'"},
        {"one quote stays", k + "key1=\"\r\n", "UserSetting", "key1", "\""},
        {"quoted GBK value", "[\xD1\xD3\xB3\xD9]\r\n\xCA\xB1\xBC\xE4='\xBA\xC1\xC3\xEB'\r\n",
         "延迟", "时间", "毫秒"},
        {"value ends at a NUL",
         k + std::string("key1=7\0"
                         "4\r\n",
                         9),
         "UserSetting", "key1", "7"},
        {"NUL after a quoted value", k + std::string("key1=\"74\"\0x\r\n", 12), "UserSetting",
         "key1", "74"},
        {"NUL first",
         k + std::string("key1=\0"
                         "74\r\n",
                         9),
         "UserSetting", "key1", ""},
        {"UTF-16LE file", utf16File(u"[UserSetting]\r\nkey1=74\r\n"), "UserSetting", "key1", "74"},
        {"UTF-16LE Chinese names and value", utf16File(u"[延迟]\r\n时间=2.9 毫秒\r\n"), "延迟",
         "时间", "2.9 毫秒"},
        {"UTF-16LE quoted value", utf16File(u"[热键]\n热键1 = \"48\"\n"), "热键", "热键1", "48"},
        {"UTF-16LE character beyond GBK", utf16File(u"[S]\r\nk=a\U0001F600\r\n"), "S", "k",
         "a\U0001F600"},
        {"UTF-16LE names fold case", utf16File(u"[usersetting]\r\nKEY1=9\r\n"), "UserSetting",
         "key1", "9"},
        {"UTF-16LE unpaired surrogate elsewhere", utf16File(u"[S]\r\nj=\xD800\r\nk=5\r\n"), "S",
         "k", "5"},
        {"UTF-16LE odd last byte", utf16File(u"[S]\r\nk=5\r\n") + "\x01", "S", "k", "5"},
        {"UTF-16LE value ends at a NUL",
         utf16File(std::u16string(u"[S]\nk=5\0"
                                  u"6\n",
                                  9)),
         "S", "k", "5"},
        {"UTF-16LE missing key", utf16File(u"[S]\r\nk=5\r\n"), "S", "j", std::nullopt},
        {"UTF-16BE file", utf16BeFile(u"[UserSetting]\r\nkey1=74\r\n"), "UserSetting", "key1",
         "74"},
        {"UTF-16BE Chinese names and value", utf16BeFile(u"[延迟]\r\n时间=2.9 毫秒\r\n"), "延迟",
         "时间", "2.9 毫秒"},
        {"UTF-16BE character beyond GBK", utf16BeFile(u"[S]\r\nk=a\U0001F600\r\n"), "S", "k",
         "a\U0001F600"},
        {"UTF-16BE odd last byte", utf16BeFile(u"[S]\r\nk=5\r\n") + "\x01", "S", "k", "5"},
        {"UTF-16BE missing key", utf16BeFile(u"[S]\r\nk=5\r\n"), "S", "j", std::nullopt},
        {"UTF-8 file with its mark", "\xEF\xBB\xBF[延迟]\n时间=\"25\"\n", "延迟", "时间", "25"},
        {"GBK file",
         "[\xC8\xC8\xBC\xFC]\r\n\xC8\xC8\xBC\xFC"
         "1=48\r\n",
         "热键", "热键1", "48"},
    };
    for (const FileCase& c : cases) {
        files.setFile(kPath, c.bytes);
        EXPECT_EQ(store.readItem(kPath, c.section, c.key), c.expected) << c.what;
    }
}

TEST_F(IniFileStoreTest, SavingIntoAUtf16FileKeepsItUtf16InItsByteOrderWithItsMark) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string before =
            utf16File(u"; 我的键\r\n[延迟]\r\n时间=10\r\n[其他]\r\nx=\xDC00\r\n", bigEndian);
        files.setFile(kPath, before + "\x07");
        std::vector<IniItem> items = {
            {"延迟", "时间", "25 毫秒"}, {"热键", "热键1", "48"}, {"延迟", "备注", "a\U0001F600"}};
        ASSERT_TRUE(store.writeItems(kPath, items).ok);
        EXPECT_EQ(files.contents(kPath),
                  utf16File(u"; 我的键\r\n[延迟]\r\n时间=25 毫秒\r\n备注=a\U0001F600\r\n[其他]"
                            u"\r\nx=\xDC00\r\n[热键]\r\n热键1=48\r\n",
                            bigEndian) +
                      "\x07");
        EXPECT_EQ(store.readItem(kPath, "延迟", "备注"), "a\U0001F600");
    }
}

TEST_F(IniFileStoreTest, SavedValuesReadBackAsGiven) {
    files.setFile(kPath, "[UserSetting]\nkey1=\"74\"\n");
    const std::vector<std::string> values = {"\"74\"", " 75 ", "'", "''", "\"a'", "76"};
    for (const std::string& value : values) {
        ASSERT_TRUE(write("UserSetting", "key1", value).ok) << value;
        EXPECT_EQ(store.readItem(kPath, "UserSetting", "key1"), value);
    }
    ASSERT_TRUE(write("UserSetting", "key2", "77").ok);
    EXPECT_EQ(files.contents(kPath), "[UserSetting]\nkey1=76\nkey2=77\n");
}

struct DamagedFile {
    std::string what;
    std::string bytes;
    std::optional<std::string> key1;  // what [UserSetting] key1 reads as
    int asInt;
};

std::string hugeFile() {
    std::string text = "[UserSetting]\r\n";
    while (text.size() < 4'000'000) text += "filler=0123456789abcdef\r\n";
    return text + "key1=9\r\n";
}

std::string binaryJunk() {
    std::string bytes;
    unsigned state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

TEST_F(IniFileStoreTest, DamagedFilesLoadAndSave) {
    const std::vector<DamagedFile> cases = {
        {"empty", "", std::nullopt, 0},
        {"huge", hugeFile(), "9", 9},
        {"one huge line", std::string(3'000'000, '['), std::nullopt, 0},
        {"binary junk", binaryJunk(), std::nullopt, 0},
        {"NULs",
         std::string("junk\0\n[UserSetting]\0\nkey1=\0"
                     "5\n",
                     29),
         "", 0},
        {"no final line break", "[UserSetting]\nkey1=74", "74", 74},
        {"fraction", "[UserSetting]\nkey1=65.9\n", "65.9", 65},
        {"letters", "[UserSetting]\nkey1=abc\n", "abc", 0},
        {"too large", "[UserSetting]\nkey1=99999999999\n", "99999999999", 2147483647},
        {"section twice", "[UserSetting]\nkey2=1\n[UserSetting]\nkey1=7\n", std::nullopt, 0},
        {"key twice", "[UserSetting]\nkey1=3\nkey1=7\n", "3", 3},
    };
    for (const DamagedFile& c : cases) {
        files.setFile(kPath, c.bytes);
        std::optional<std::string> key1 = store.readItem(kPath, "UserSetting", "key1");
        EXPECT_EQ(key1, c.key1) << c.what;
        EXPECT_EQ(textToInt(key1.value_or("")), c.asInt) << c.what;

        ASSERT_TRUE(write("UserSetting", "key1", "42").ok) << c.what;
        EXPECT_EQ(store.readItem(kPath, "UserSetting", "key1"), "42") << c.what;
    }
}

TEST_F(IniFileStoreTest, ReadsManyItemsFromOneReadAsEachAloneReadsIt) {
    files.setFile(kPath,
                  "[\xD1\xD3\xB3\xD9]\r\n\xCA\xB1\xBC\xE4=\"25\"\r\n[UserSetting]\r\nkey1=74\r\n"
                  "key1=75\r\n[usersetting]\r\nkey2=9\r\n");
    const std::vector<IniKey> keys = {{"UserSetting", "key1"},
                                      {"延迟", "时间"},
                                      {"UserSetting", "key2"},
                                      {"热键", "热键1"},
                                      {"USERSETTING", "KEY1"}};
    const int readsBefore = files.readCount();
    const std::vector<std::optional<std::string>> values = store.readItems(kPath, keys);
    EXPECT_EQ(files.readCount(), readsBefore + 1);
    ASSERT_EQ(values.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(values[i], store.readItem(kPath, keys[i].section, keys[i].key)) << i;
    }
    EXPECT_EQ(values, (std::vector<std::optional<std::string>>{"74", "25", std::nullopt,
                                                               std::nullopt, "74"}));
    EXPECT_EQ(store.readItems("/prog/missing.ini", keys),
              std::vector<std::optional<std::string>>(keys.size()));
}

// However many items a load or a save has, the file is read once and written once.
TEST_F(IniFileStoreTest, LoadAndSaveOfEveryItemReadAndWriteTheFileOnce) {
    files.setFile(kPath, hugeFile());
    std::vector<IniItem> items;
    for (int i = 1; i <= 56; ++i)
        items.push_back({"热键" + intToText(i % 6), "k" + intToText(i), intToText(i)});
    std::vector<IniKey> keys;
    for (const IniItem& item : items) keys.push_back({item.section, item.key});

    const int readsBefore = files.readCount();
    const int replacementsBefore = files.replaceCount();
    ASSERT_TRUE(store.writeItems(kPath, items).ok);
    EXPECT_EQ(files.readCount() - readsBefore, 1);
    EXPECT_EQ(files.replaceCount() - replacementsBefore, 1);
    const std::vector<std::optional<std::string>> values = store.readItems(kPath, keys);
    EXPECT_EQ(files.readCount() - readsBefore, 2);
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(values[i], items[i].value) << i;
    EXPECT_EQ(store.readItem(kPath, "UserSetting", "key1"), "9") << "the file's own items stay";
}

}  // namespace
}  // namespace km::platform

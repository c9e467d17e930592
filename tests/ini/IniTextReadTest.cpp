#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ini/IniText.h"

namespace km::platform::ini {
namespace {

struct ReadCase {
    std::string rule;
    std::string text;
    std::string section;
    std::string key;
    std::optional<std::string> expected;
};

// GBK characters whose trail bytes are ASCII: 丄 81 41 ('A') and 乤 81 61 ('a') differ only
// by what a careless case fold would merge; 乚 81 5D ends in ']'.
const std::string kShang = "\x81\x41";
const std::string kYa = "\x81\x61";
const std::string kYin = "\x81\x5D";
const std::string kYanChi = "\xD1\xD3\xB3\xD9";  // 延迟
const std::string kYanUtf8 = "\xE5\xBB\xB6";     // 延

TEST(IniTextRead, FollowsTheRulesOfHandEditedFiles) {
    const std::vector<ReadCase> cases = {
        {"plain item", "[S]\r\nk=5\r\n", "S", "k", "5"},
        {"LF lines", "[S]\nk=5\nj=6\n", "S", "j", "6"},
        {"CR lines", "[S]\rk=5\rj=6", "S", "j", "6"},
        {"lone CR at the end", "[S]\r\nk=5\r", "S", "k", "5"},
        {"no final line break", "[S]\nk=5", "S", "k", "5"},
        {"section name folds case", "[userSETTING]\nkey1=3\n", "UserSetting", "key1", "3"},
        {"key folds case", "[S]\nKEY1=3\n", "S", "Key1", "3"},
        {"blanks around names and value", "  [ S\t]  \n\t k \t= \t 7 \t\n", "S", "k", "7"},
        {"blanks inside the value stay", "[S]\nk= a b \n", "S", "k", "a b"},
        {"query names are trimmed", "[S]\nk=1\n", " S ", "\tk", "1"},
        {"empty value is present", "[S]\nk=\n", "S", "k", ""},
        {"blank value is present and empty", "[S]\nk=  \t\n", "S", "k", ""},
        {"value keeps later equals signs", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"value keeps brackets and semicolons", "[S]\nk=[x] ;y\n", "S", "k", "[x] ;y"},
        {"text after the header is ignored", "[S] ; note\nk=1\n", "S", "k", "1"},
        {"comment line", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
        {"indented comment line", "[S]\n \t;k=1\n", "S", "k", std::nullopt},
        {"commented section header", ";[S]\nk=1\n", "S", "k", std::nullopt},
        {"line without '=' is no item", "[S]\nk\nk=4\n", "S", "k", "4"},
        {"item before any section", "k=1\n[S]\n", "S", "k", std::nullopt},
        {"unclosed header is no section", "[S\nk=1\n", "S", "k", std::nullopt},
        {"first key wins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        {"first section wins", "[S]\na=1\n[S]\nk=2\n", "S", "k", std::nullopt},
        {"first section's key", "[S]\nk=1\n[s]\nk=2\n", "S", "k", "1"},
        {"key of another section", "[T]\nk=1\n[S]\nj=2\n", "S", "k", std::nullopt},
        {"missing section", "[T]\nk=1\n", "S", "k", std::nullopt},
        {"missing key", "[S]\nj=1\n", "S", "k", std::nullopt},
        {"empty text", "", "S", "k", std::nullopt},
        {"byte-order mark skipped", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
        {"mark later in the text is content", "[S]\n\xEF\xBB\xBFk=1\n", "S", "k", std::nullopt},
        {"value ends at a NUL", std::string("[S]\nk=a\0b\n", 10), "S", "k", "a"},
        {"GBK names", "[" + kYanChi + "]\r\n" + kYanChi + "=10\r\n", kYanChi, kYanChi, "10"},
        {"GBK trail byte not case folded", "[" + kShang + "]\nk=1\n", kYa, "k", std::nullopt},
        {"GBK trail byte matches exactly", "[" + kShang + "]\nk=1\n", kShang, "k", "1"},
        {"GBK key trail not folded", "[S]\n" + kYa + "=1\n", "S", kShang, std::nullopt},
        {"GBK trail byte is not ']'", "[" + kYin + "]\nk=1\n", kYin, "k", "1"},
        {"GBK half name does not match", "[" + kYin + "]\nk=1\n", "\x81", "k", std::nullopt},
        {"UTF-8 file pairs no bytes", "\xEF\xBB\xBF[" + kYanUtf8 + "]\nk=1\n", kYanUtf8, "k", "1"},
        {"same bytes without the mark are GBK", "[" + kYanUtf8 + "]\nk=1\n", kYanUtf8, "k",
         std::nullopt},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(findValue(c.text, c.section, c.key), c.expected) << c.rule;
    }
}

TEST(IniTextRead, FindsItemsInAMultiMegabyteFile) {
    std::string text = "[S]\n";
    for (int i = 0; i < 200000; ++i) text += "filler" + std::to_string(i) + "=x\n";
    text += "k=last\n[T]\nt=1\n";
    EXPECT_EQ(findValue(text, "S", "k"), "last");
    EXPECT_EQ(findValue(text, "T", "t"), "1");
    EXPECT_EQ(findValue(text, "S", "missing"), std::nullopt);
}

}  // namespace
}  // namespace km::platform::ini

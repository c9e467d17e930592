#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini/IniText.h"

namespace km::platform::ini {
namespace {

struct WriteCase {
    std::string rule;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

TEST(IniTextWrite, ChangesOnlyWhatTheItemNeeds) {
    const std::vector<WriteCase> cases = {
        {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"value replaced in place, LF kept", "[S]\nk=1\nj=2\n", "S", "k", "33", "[S]\nk=33\nj=2\n"},
        {"blanks around the old value kept", "[S]\n  K\t= 1  \n", "S", "k", "77",
         "[S]\n  K\t= 77  \n"},
        {"empty value filled", "[S]\nk=\nj=2\n", "S", "k", "5", "[S]\nk=5\nj=2\n"},
        {"value emptied", "[S]\nk=abc\n", "S", "k", "", "[S]\nk=\n"},
        {"section name keeps its case", "[userSETTING]\r\nKEY1=5\r\n", "UserSetting", "key1", "7",
         "[userSETTING]\r\nKEY1=7\r\n"},
        {"new key after the last item, before comments and blank lines",
         "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\nb=2\r\n", "S", "c", "3",
         "[S]\r\na=1\r\nc=3\r\n; note\r\n\r\n[T]\r\nb=2\r\n"},
        {"new key skips lines without '='", "[S]\nk=1\njunk\n", "S", "j", "2",
         "[S]\nk=1\nj=2\njunk\n"},
        {"new key in a section without items", "[S]\n;k=1\n[T]\n", "S", "k", "v",
         "[S]\nk=v\n;k=1\n[T]\n"},
        {"header at the end without a line break", "[S]", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"last item without a line break", "[S]\nk=1", "S", "j", "2", "[S]\nk=1\nj=2\n"},
        {"header ended by a lone CR", "[S]\r", "S", "k", "v", "[S]\rk=v\r"},
        {"new section after a final line break", "[S]\nk=1\n", "T", "x", "1",
         "[S]\nk=1\n[T]\nx=1\n"},
        {"new section after text without a final line break", "[S]\nk=1", "T", "x", "1",
         "[S]\nk=1\n[T]\nx=1\n"},
        {"new lines follow the first line break of a mixed text", "[S]\r\nk=1\nj=2\n", "T", "x",
         "1", "[S]\r\nk=1\nj=2\n[T]\r\nx=1\r\n"},
        {"CRLF in a text of one line", "[S]", "T", "x", "1", "[S]\r\n[T]\r\nx=1\r\n"},
        {"line break of a UTF-8 text after its mark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "j", "2",
         "\xEF\xBB\xBF[S]\nk=1\nj=2\n"},
        {"new section in a file of only a byte-order mark", "\xEF\xBB\xBF", "S", "k", "v",
         "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
        {"items before any section are not the section's", "k=1\n[S]\n", "S", "k", "2",
         "k=1\n[S]\nk=2\n"},
        {"first of duplicate keys", "[S]\nk=1\nk=2\n", "S", "k", "9", "[S]\nk=9\nk=2\n"},
        {"first of duplicate sections", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "9",
         "[S]\nk=9\n[S]\nk=2\n"},
        {"new key into the first of duplicate sections", "[S]\na=1\n[S]\nk=2\n", "S", "k", "9",
         "[S]\na=1\nk=9\n[S]\nk=2\n"},
        {"line breaks removed from the value, which ends at a NUL", "[S]\nk=1\n", "S", "k",
         std::string("a\r\n[X]\0b", 8), "[S]\nk=a[X]\n"},
        {"whole old value replaced, after a NUL too", std::string("[S]\nk=1\0junk\n", 13), "S", "k",
         "2", "[S]\nk=2\n"},
        {"quoted old value replaced with its quotes", "[S]\nk = \"74\" \n", "S", "k", "75",
         "[S]\nk = 75 \n"},
        {"blanks around the value kept in quotes", "", "S", "k", "  x y\t",
         "[S]\r\nk=\"  x y\t\"\r\n"},
        {"value in double quotes quoted again", "", "S", "k", "\"74\"", "[S]\r\nk=\"\"74\"\"\r\n"},
        {"value in single quotes quoted", "", "S", "k", "'a'", "[S]\r\nk=\"'a'\"\r\n"},
        {"empty pair of quotes quoted", "", "S", "k", "''", "[S]\r\nk=\"''\"\r\n"},
        {"unmatched quotes stay as they are", "", "S", "k", "\"74'", "[S]\r\nk=\"74'\r\n"},
        {"one quote stays as it is", "", "S", "k", "\"", "[S]\r\nk=\"\r\n"},
        {"quotes inside the value stay as they are", "", "S", "k", "a\"b\"", "[S]\r\nk=a\"b\"\r\n"},
        {"line breaks removed from names", "", "S\r\n", "a\nb", "1", "[S]\r\nab=1\r\n"},
        {"GBK section ending in a trail ']'", "[\x81\x5D]\r\nk=1\r\n", "\x81\x5D", "k", "2",
         "[\x81\x5D]\r\nk=2\r\n"},
        {"GBK trail byte not case folded", "[\x81\x41]\r\nk=1\r\n", "\x81\x61", "k", "2",
         "[\x81\x41]\r\nk=1\r\n[\x81\x61]\r\nk=2\r\n"},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(setValue(c.before, c.section, c.key, c.value), c.after) << c.rule;
    }
}

TEST(IniTextWrite, RefusesNamesThatCouldNotBeFoundAgain) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"", "k"},   {"S", ""},    {" \t", "k"}, {"\r\n", "k"}, {"a]b", "k"},  {"S", "a=b"},
        {"S", ";k"}, {"S", "[k]"}, {"S", "[k"},  {"\x81", "k"}, {"S\n]", "k"}, {"S", "k\n=x"},
    };
    const std::string before = "[S]\nk=1\n";
    for (const auto& [section, key] : names) {
        EXPECT_EQ(setValue(before, section, key, "v"), std::nullopt)
            << "section \"" << section << "\" key \"" << key << "\"";
    }
}

// Every write must read back as written and leave every other item's value alone.
TEST(IniTextWrite, ReadsBackAndLeavesOtherItemsAlone) {
    const std::vector<std::string> texts = {
        "",
        "[S]\nk=1\nj=2\n[T]\nk=3\n",
        "[S]\r\nk=1\r\n[S]\r\nk=2\r\nx=4",
        "junk\n[s]\n;c\nK = 5 \n[\x81\x5D]\nk=6\r",
        "\xEF\xBB\xBF[S]\nk=1\n",
    };
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"S", "k"}, {"S", "j"}, {"T", "k"}, {"S", "x"}, {"\x81\x5D", "k"}, {"U", "new"},
    };
    const std::vector<std::string> values = {" v\n1 ", "\"74\"", "'", "''", "\t'a\""};
    for (const std::string& text : texts) {
        for (const auto& [section, key] : probes) {
            for (const std::string& value : values) {
                std::optional<std::string> written = setValue(text, section, key, value);
                if (!written) {
                    // Only UTF-8 text takes the GBK trail byte ']' for the end of the name.
                    EXPECT_EQ(encodingOf(text), Encoding::Utf8);
                    EXPECT_EQ(section, "\x81\x5D");
                    continue;
                }
                EXPECT_EQ(findValue(*written, section, key), storedForm(value)) << value;
                for (const auto& [otherSection, otherKey] : probes) {
                    if (otherSection == section && otherKey == key) continue;
                    EXPECT_EQ(findValue(*written, otherSection, otherKey),
                              findValue(text, otherSection, otherKey))
                        << "text \"" << text << "\" after setting [" << section << "] " << key;
                }
            }
        }
    }
}

struct Edit {
    std::string section;
    std::string key;
    std::string value;
};

struct EditsCase {
    std::string what;
    std::string before;
    std::vector<Edit> edits;
};

// One document that takes many edits gives the text that each edit written on its own, one after
// another, gives, and reads every item as that text does after each edit.
TEST(IniTextDocument, ManyEditsGiveWhatTheSameEditsOneByOneGive) {
    const std::vector<EditsCase> cases = {
        {"a new file", "", {{"延迟", "时间", "10"}, {"热键", "热键1", "48"}, {"延迟", "x", "1"}}},
        {"the same item twice", "[S]\r\nk=1\r\n", {{"S", "k", "2"}, {"s", "K", "3"}}},
        {"a new item then its new value", "[S]\nk=1\n", {{"S", "j", "2"}, {"S", "J", " 3 "}}},
        {"new items keep their order",
         "[S]\na=1\n;c\n[T]\nb=2\n",
         {{"S", "x", "1"}, {"T", "y", "2"}, {"S", "z", "3"}, {"U", "w", "4"}, {"U", "v", "5"}}},
        {"value at the end without a line break, then a new item",
         "[a]\nz=",
         {{"a", "z", "v"}, {"a", "y", "w"}}},
        {"new section after a last line without a break, then an item above it",
         "[a]\r\nx=1",
         {{"b", "k", "v"}, {"a", "y", "2"}}},
        {"CR lines before an LF line: each new line's CR joins that LF",
         "x=1\r [a]\r\n\n\n]",
         {{"a", "b", "1"}, {"a", "c", "2"}, {"a", "d", "3"}}},
        {"duplicate section: only the first counts",
         "[S]\nk=1\n[T]\n[S]\nj=2\n",
         {{"S", "j", "3"}, {"S", "k", "4"}, {"T", "k", "5"}}},
        {"UTF-8 mark and GBK-like bytes",
         "\xEF\xBB\xBF[\xE7\x83\xAD]\nk=1\n",
         {{"\xE7\x83\xAD", "K", "2"}, {"\xE7\x83\xAD", "\xE9\x94\xAE", "3"}}},
        {"GBK trail bytes that look like ']' and letters",
         "[\x81]]\n\x81"
         "A=1\n",
         {{"\x81]",
           "\x81"
           "a",
           "2"},
          {"\x81]",
           "\x81"
           "A",
           "3"}}},
        {"a refused name changes nothing", "[S]\nk=1\n", {{"S", "a=b", "1"}, {"S", "k", "2"}}},
    };
    for (const EditsCase& c : cases) {
        SCOPED_TRACE(c.what);
        Document document(c.before);
        std::string oneByOne = c.before;
        for (const Edit& edit : c.edits) {
            const std::optional<std::string> next =
                setValue(oneByOne, edit.section, edit.key, edit.value);
            EXPECT_EQ(document.set(edit.section, edit.key, edit.value), next.has_value());
            if (next) oneByOne = *next;
            for (const Edit& probe : c.edits) {
                EXPECT_EQ(document.find(probe.section, probe.key),
                          findValue(oneByOne, probe.section, probe.key))
                    << probe.section << " " << probe.key;
            }
        }
        EXPECT_EQ(document.text(), oneByOne);
    }
}

}  // namespace
}  // namespace km::platform::ini

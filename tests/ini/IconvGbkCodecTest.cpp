#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/IconvGbkCodec.h"

namespace km::platform {
namespace {

struct CodecCase {
    std::string what;
    std::string utf8;
    std::string gbk;
};

TEST(IconvGbkCodec, ConvertsBothWays) {
    const std::vector<CodecCase> cases = {
        {"ASCII", "key1=74", "key1=74"},
        {"empty", "", ""},
        {"section name", "[延迟]", "\x5B\xD1\xD3\xB3\xD9\x5D"},
        {"key name", "热键1_10",
         "\xC8\xC8\xBC\xFC"
         "1_10"},
        {"trail byte ']'", "乚", "\x81\x5D"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    IconvGbkCodec codec;
    for (const CodecCase& c : cases) {
        EXPECT_EQ(codec.utf8ToGbk(c.utf8), c.gbk) << c.what;
        EXPECT_EQ(codec.gbkToUtf8(c.gbk), c.utf8) << c.what;
    }
}

TEST(IconvGbkCodec, MarksWhatItCannotConvert) {
    IconvGbkCodec codec;
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<CodecCase> toGbk = {
        {"character outside GBK", "a😀b", "a?b"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"surrogate, each byte refused", "a\xED\xA0\x80z", "a???z"},
        {"cut off at the end", "延\xE8\xBF", "\xD1\xD3?"},
    };
    for (const CodecCase& c : toGbk) EXPECT_EQ(codec.utf8ToGbk(c.utf8), c.gbk) << c.what;
    const std::vector<CodecCase> toUtf8 = {
        {"lead byte without trail", "a" + replacement + "0z",
         "a\x81"
         "0z"},
        {"byte 0xFF", "a" + replacement + "z", "a\xFFz"},
        {"lead byte at the end", "延" + replacement, "\xD1\xD3\x81"},
    };
    for (const CodecCase& c : toUtf8) EXPECT_EQ(codec.gbkToUtf8(c.gbk), c.utf8) << c.what;
}

TEST(IconvGbkCodec, ConvertsLongTextWhole) {
    std::string utf8;
    for (int i = 0; i < 100000; ++i) utf8 += "延迟=10\r\n";
    IconvGbkCodec codec;
    std::string gbk = codec.utf8ToGbk(utf8);
    EXPECT_EQ(gbk.size(), 100000u * 9u);
    EXPECT_EQ(codec.gbkToUtf8(gbk), utf8);
    std::string junk(100000, '\xFF');
    EXPECT_EQ(codec.gbkToUtf8(junk).size(), junk.size() * 3);
}

}  // namespace
}  // namespace km::platform

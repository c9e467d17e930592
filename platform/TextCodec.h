#pragma once

#include <string>
#include <string_view>

namespace km::platform {

// The program keeps its texts in UTF-8; the settings files hold GBK (code page 936).
// Conversions never fail: a character GBK cannot hold becomes '?', and a byte sequence that
// is not GBK becomes U+FFFD, so damaged files still load.
class TextCodec {
  public:
    virtual ~TextCodec() = default;
    virtual std::string utf8ToGbk(std::string_view utf8) const = 0;
    virtual std::string gbkToUtf8(std::string_view gbk) const = 0;
};

}  // namespace km::platform

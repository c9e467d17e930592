#pragma once

#include "platform/TextCodec.h"

namespace km::win32 {

// GBK through the system's code page 936 tables.
class Win32TextCodec final : public platform::TextCodec {
  public:
    std::string utf8ToGbk(std::string_view utf8) const override;
    std::string gbkToUtf8(std::string_view gbk) const override;
};

}  // namespace km::win32

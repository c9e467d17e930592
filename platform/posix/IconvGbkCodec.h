#pragma once

#include <string>
#include <string_view>

#include "platform/TextCodec.h"

namespace km::platform {

// GBK through iconv's CP936 (Microsoft's GBK), or plain GBK where CP936 is missing.
class IconvGbkCodec final : public TextCodec {
  public:
    std::string utf8ToGbk(std::string_view utf8) const override;
    std::string gbkToUtf8(std::string_view gbk) const override;
};

}  // namespace km::platform

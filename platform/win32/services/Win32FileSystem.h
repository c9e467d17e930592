#pragma once

#include "platform/Files.h"

namespace km::win32 {

// Files through the wide APIs, so that paths with any characters work.
class Win32FileSystem final : public platform::FileSystem {
  public:
    std::string programDirectory() const override;
    char pathSeparator() const override { return '\\'; }
    bool fileExists(std::string_view path) const override;
    std::optional<std::string> readFile(std::string_view path) const override;
    Status replaceFile(std::string_view path, std::string_view bytes) override;
};

}  // namespace km::win32

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace km::platform {

// Files through POSIX calls. A target file whose owner may not write it is treated as
// read-only even for root, the way Windows respects a read-only settings file. A save through
// a symbolic link replaces the file the link leads to, which keeps its mode (and its owner
// when the saver is root); the link stays a link. A hard link cannot survive the atomic
// replace: the other names keep the old file.
// What an errno value means for a file, in Chinese.
std::string describeFileError(int error);

class PosixFileSystem final : public FileSystem {
  public:
    std::string programDirectory() const override;
    char pathSeparator() const override { return '/'; }
    bool fileExists(std::string_view path) const override;
    std::optional<std::string> read(std::string_view path, std::string& whyNot) const override;
    Status replaceFile(std::string_view path, std::string_view bytes) override;
    void removeLeftoversOf(std::string_view path) override;
};

}  // namespace km::platform

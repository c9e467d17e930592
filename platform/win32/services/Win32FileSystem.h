#pragma once

#include "platform/Files.h"

namespace km::win32 {

// Files through the wide APIs, so that paths with any characters work. A save writes a new file
// beside the old one and renames it over the old one: a reader that opened the old file
// sharing delete access keeps reading the old bytes. A program that holds the old file open
// without sharing delete access (some editors do) makes the save fail after a few short tries,
// with the old file whole; it is never written over in place, where a crash or a full disk
// would leave it cut off. The new file keeps the old one's hidden, system and archive
// attributes, and a save through a symbolic link replaces the file it leads to.
class Win32FileSystem final : public platform::FileSystem {
  public:
    std::string programDirectory() const override;
    char pathSeparator() const override { return '\\'; }
    bool fileExists(std::string_view path) const override;
    std::optional<std::string> read(std::string_view path, std::string& whyNot) const override;
    Status replaceFile(std::string_view path, std::string_view bytes) override;
    void removeLeftoversOf(std::string_view path) override;
};

}  // namespace km::win32

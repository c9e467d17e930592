#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace km::fake {

// Files held in memory for tests: whole paths map to bytes, there are no directories, and
// reads and replacements of chosen paths can be made to fail.
class MemoryFileSystem final : public platform::FileSystem {
  public:
    std::string programDirectory() const override { return "/prog"; }
    char pathSeparator() const override { return '/'; }
    bool fileExists(std::string_view path) const override;
    std::optional<std::string> read(std::string_view path, std::string& whyNot) const override;
    Status replaceFile(std::string_view path, std::string_view bytes) override;
    // In memory a save leaves nothing behind; the paths asked for are kept for tests.
    void removeLeftoversOf(std::string_view path) override { tidied_.emplace(path); }
    const std::set<std::string, std::less<>>& tidiedPaths() const { return tidied_; }

    void setFile(std::string_view path, std::string_view bytes);
    void removeFile(std::string_view path);
    // The bytes held for `path`, regardless of injected read failures.
    std::optional<std::string> contents(std::string_view path) const;

    void failReadsOf(std::string_view path);
    void failReplacementsOf(std::string_view path);
    void clearFailures();

    // How many replaceFile calls were made, failed ones included.
    int replaceCount() const { return replaceCount_; }
    // How many reads were made, failed ones included.
    int readCount() const { return readCount_; }

  private:
    std::map<std::string, std::string, std::less<>> files_;
    std::set<std::string, std::less<>> unreadable_;
    std::set<std::string, std::less<>> unwritable_;
    std::set<std::string, std::less<>> tidied_;
    int replaceCount_ = 0;
    mutable int readCount_ = 0;
};

}  // namespace km::fake

#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/win32/services/Win32FileSystem.h"
#include "tests/support/FilesInFolder.h"

namespace km::win32test {

// A folder of the test's own in the temporary folder, "<prefix>-<process>-<tick>", emptied
// (read-only files too) and removed when the test is done.
class ScratchFolder {
  public:
    explicit ScratchFolder(std::wstring_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False when the folder could not be made.
    bool created() const { return created_; }
    const std::wstring& path() const { return path_; }
    std::wstring pathOf(std::wstring_view name) const;
    // The names of what the folder holds.
    std::set<std::wstring> names() const;

  private:
    std::wstring path_;
    bool created_ = false;
};

// The Windows file system with the program directory moved to a test folder, as if the program
// lay there.
using FolderFiles = testsupport::FilesInFolder<win32::Win32FileSystem>;

}  // namespace km::win32test

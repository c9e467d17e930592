#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Files.h"

namespace km::testsupport {

// A backend's real file system (`Files`) with the program directory moved to a folder of the
// test's, as if the program lay there; every other call goes to the real one.
template <typename Files>
class FilesInFolder final : public platform::FileSystem {
  public:
    explicit FilesInFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string programDirectory() const override { return folder_; }
    char pathSeparator() const override { return files_.pathSeparator(); }
    bool fileExists(std::string_view path) const override { return files_.fileExists(path); }
    std::optional<std::string> read(std::string_view path, std::string& whyNot) const override {
        return files_.read(path, whyNot);
    }
    void removeLeftoversOf(std::string_view path) override { files_.removeLeftoversOf(path); }
    Status replaceFile(std::string_view path, std::string_view bytes) override {
        return files_.replaceFile(path, bytes);
    }

  private:
    std::string folder_;
    Files files_;
};

}  // namespace km::testsupport

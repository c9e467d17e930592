#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace km::gtk {

// Where the settings files of the Linux programs live, given to the program as its
// "program directory": beside the program when the user may write there (a copy unpacked into
// a folder of its own, used as on Windows) and it is not in the package manager's /usr (an
// installed copy, even for root), otherwise keymapper/ in the user's configuration
// folder ($XDG_CONFIG_HOME, ~/.config when it is unset or not absolute), made when first
// needed. Decided at every access, as the settings paths are built at every access. Every
// other call goes to the file system underneath, so the files hold the same GBK bytes.
class SettingsFolder final : public platform::FileSystem {
  public:
    struct Environment {
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> home;
    };
    // The environment of the running program.
    static Environment currentEnvironment();

    SettingsFolder(platform::FileSystem& files, Environment environment)
        : files_(files), environment_(std::move(environment)) {}

    std::string programDirectory() const override;
    char pathSeparator() const override { return files_.pathSeparator(); }
    bool fileExists(std::string_view path) const override { return files_.fileExists(path); }
    std::optional<std::string> readFile(std::string_view path) const override {
        return files_.readFile(path);
    }
    Status replaceFile(std::string_view path, std::string_view bytes) override {
        return files_.replaceFile(path, bytes);
    }

    // The folder used when the program's own is not writable.
    std::string configurationFolder() const;

  private:
    platform::FileSystem& files_;
    Environment environment_;
};

}  // namespace km::gtk

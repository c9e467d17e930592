#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace km::platform {

// Where the settings files of the Linux programs live, given to the program as its
// "program directory": beside the program for a copy in a folder of its own (used as on
// Windows, whether or not that folder may be written), keymapper/ in the user's configuration
// folder ($XDG_CONFIG_HOME, ~/.config when it is unset or not absolute), made when first
// needed, for an installed copy: one in the package manager's /usr, or in the bin/ of an
// install prefix that holds share/keymapper/. Settings files that lie beside a copy outside /usr
// are read and saved there whatever the layout, so that none is ignored. Decided at every
// access, as the settings paths are built at every access. Every other call goes to the file
// system underneath, so the files hold the same GBK bytes.
class SettingsFolder final : public FileSystem {
  public:
    struct Environment {
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> home;
    };
    // The environment of the running program.
    static Environment currentEnvironment();

    SettingsFolder(FileSystem& files, Environment environment)
        : files_(files), environment_(std::move(environment)) {}

    std::string programDirectory() const override;
    char pathSeparator() const override { return files_.pathSeparator(); }
    bool fileExists(std::string_view path) const override { return files_.fileExists(path); }
    std::optional<std::string> read(std::string_view path, std::string& whyNot) const override {
        return files_.read(path, whyNot);
    }
    void removeLeftoversOf(std::string_view path) override { files_.removeLeftoversOf(path); }
    // Makes the configuration folder first when the file goes there.
    Status replaceFile(std::string_view path, std::string_view bytes) override;

    // The folder an installed copy uses.
    std::string configurationFolder() const;

    // Whether a program in this folder is an installed copy, by the layout the install made.
    static bool isInstalledLayout(const std::string& programFolder);
    // Whether it is in the package manager's /usr, where nothing of the user's may go.
    static bool inPackageFolder(const std::string& programFolder);

  private:
    FileSystem& files_;
    Environment environment_;
};

}  // namespace km::platform

#include "platform/posix/BrowserDataFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/SettingsFolder.h"

namespace km::platform {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An XDG base folder: the variable when it holds an absolute path, else its default under the
// home folder (a relative one names no folder of the user's and is ignored).
std::optional<std::string> baseFolder(const std::optional<std::string>& value,
                                      const std::optional<std::string>& home,
                                      std::string_view underHome) {
    if (value && value->starts_with('/')) return withoutTrailingSlashes(*value);
    if (home && home->starts_with('/'))
        return withoutTrailingSlashes(*home) + std::string(underHome);
    return std::nullopt;
}

}  // namespace

BrowserDataFolders::Environment BrowserDataFolders::currentEnvironment() {
    Environment environment{variable("XDG_DATA_HOME"), variable("XDG_CACHE_HOME"),
                            variable("HOME")};
    if (!environment.home) {
        if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir)
            environment.home = std::string(user->pw_dir);
    }
    return environment;
}

std::optional<BrowserDataFolders> BrowserDataFolders::of(const std::string& programFolder,
                                                         std::string_view programName,
                                                         const Environment& environment) {
    const std::string program(programName);
    const std::string portable = withoutTrailingSlashes(programFolder) + "/browser-data/" + program;
    if (!SettingsFolder::isInstalledLayout(programFolder))
        return BrowserDataFolders{portable + "/data", portable + "/cache"};
    const auto data = baseFolder(environment.xdgDataHome, environment.home, "/.local/share");
    const auto cache = baseFolder(environment.xdgCacheHome, environment.home, "/.cache");
    if (!data || !cache) return std::nullopt;
    return BrowserDataFolders{*data + "/keymapper/" + program, *cache + "/keymapper/" + program};
}

}  // namespace km::platform

#include "platform/posix/SettingsFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/PosixFileSystem.h"

namespace km::platform {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The package manager's tree (the .deb puts the programs in /usr/bin). A link (/bin to
// /usr/bin, or one of the program's own) is followed to where the folder really is.
bool inPackageTree(const std::string& resolved) {
    return resolved == "/usr" || resolved.starts_with("/usr/");
}

// What `cmake --install` makes under any prefix: the programs in bin/, their data in
// share/keymapper/ beside it.
bool inInstallPrefix(const std::string& resolved) {
    const std::size_t slash = resolved.rfind('/');
    if (slash == std::string::npos || resolved.substr(slash + 1) != "bin") return false;
    const std::string data = resolved.substr(0, slash) + "/share/keymapper";
    struct stat info {};
    return ::stat(data.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Like mkdir -p, for the folders the user owns anyway; what exists already is left as it is.
// The reason the folder is not there afterwards, 0 when it is.
int makeFolders(const std::string& path) {
    int failure = 0;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) failure = errno;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return failure != 0 ? failure : ENOENT;
}

// Settings files that lie beside the program: a copy reads them, and saves them there, wherever
// it is installed.
bool holdsSettingsFiles(const std::string& folder) {
    struct stat info {};
    for (const char* name : {"/KeySetting.hh", "/mykey.ini"}) {
        if (::lstat((folder + name).c_str(), &info) == 0) return true;
    }
    return false;
}

}  // namespace

SettingsFolder::Environment SettingsFolder::currentEnvironment() {
    Environment environment{variable("XDG_CONFIG_HOME"), variable("HOME")};
    if (!environment.home) {
        if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir)
            environment.home = std::string(user->pw_dir);
    }
    return environment;
}

std::string SettingsFolder::configurationFolder() const {
    std::string base;
    if (environment_.xdgConfigHome && environment_.xdgConfigHome->starts_with('/'))
        base = *environment_.xdgConfigHome;
    else if (environment_.home && environment_.home->starts_with('/'))
        base = *environment_.home + "/.config";
    else
        return files_.programDirectory();  // nowhere better: saving there reports its failure
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/keymapper";
}

bool SettingsFolder::inPackageFolder(const std::string& programFolder) {
    char* resolved = ::realpath(programFolder.c_str(), nullptr);
    if (resolved == nullptr) return false;
    const std::string path(resolved);
    std::free(resolved);
    return inPackageTree(path);
}

bool SettingsFolder::isInstalledLayout(const std::string& programFolder) {
    char* resolved = ::realpath(programFolder.c_str(), nullptr);
    if (resolved == nullptr) return false;
    const std::string path(resolved);
    std::free(resolved);
    return inPackageTree(path) || inInstallPrefix(path);
}

std::string SettingsFolder::programDirectory() const {
    std::string own = files_.programDirectory();
    if (!isInstalledLayout(own) || (!inPackageFolder(own) && holdsSettingsFiles(own))) return own;
    std::string folder = configurationFolder();
    makeFolders(folder);
    return folder;
}

// A folder that could not be made is reported with its own reason, not as the missing folder
// the save then meets.
Status SettingsFolder::replaceFile(std::string_view path, std::string_view bytes) {
    const std::string folder = configurationFolder();
    if (path.starts_with(folder + "/") && path.find('/', folder.size() + 1) == std::string::npos) {
        if (const int error = makeFolders(folder); error != 0) {
            return Status::failure("无法写入文件 " + std::string(path) + "：无法创建目录 " +
                                   folder + "（" + describeFileError(error) + "）");
        }
    }
    return files_.replaceFile(path, bytes);
}

}  // namespace km::platform

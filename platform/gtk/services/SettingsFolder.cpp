#include "platform/gtk/services/SettingsFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace km::gtk {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The package manager's tree is read-only by convention for every user, root included, and
// files the program left there would outlive the package's removal. A link (/bin to /usr/bin,
// or one of the program's own) is followed to where the folder really is.
bool inPackageTree(const std::string& folder) {
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) return false;
    const std::string path(resolved);
    std::free(resolved);
    return path == "/usr" || path.starts_with("/usr/");
}

// Root may write anywhere, but a folder without a write bit is meant to be left alone (an
// installed copy), as the file system treats a file without its owner's write bit as
// read-only for root too.
bool mayWriteIn(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    if (::geteuid() == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return true;
}

// Like mkdir -p, for the folders the user owns anyway; what exists already is left as it is.
void makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        ::mkdir(prefix.c_str(), 0700);
        if (slash == std::string::npos) break;
    }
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

std::string SettingsFolder::programDirectory() const {
    std::string own = files_.programDirectory();
    if (!inPackageTree(own) && mayWriteIn(own)) return own;
    std::string folder = configurationFolder();
    makeFolders(folder);
    return folder;
}

}  // namespace km::gtk

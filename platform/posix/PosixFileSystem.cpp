#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <vector>

namespace km::platform {
namespace {

// Builds text by appending; GCC 12 warns falsely (-Wrestrict) about chains of operator+.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failure of the final write-back can be reported.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

  private:
    std::string path_;
};

Status writeFailure(std::string_view path, std::string_view reason, std::string_view step = {}) {
    std::string text = joined({"无法写入文件 ", path, "：", reason});
    if (!step.empty()) text.append(joined({"（", step, "）"}));
    return Status::failure(std::move(text));
}

Status errnoFailure(std::string_view path, int error, std::string_view step) {
    return writeFailure(path, describeFileError(error), step);
}

// umask() can only be read by setting it, which would race with other threads creating files;
// the kernel reports it in /proc instead.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    return 022;
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is on disk only once the directory is; a file system that cannot sync
// directories (EINVAL) has nothing more to do.
bool syncDirectory(const std::string& directory) {
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return false;
    return ::fsync(fd.get()) == 0 || errno == EINVAL;
}

// The file a chain of symbolic links ends at (the path itself when it is no link), so that a
// save replaces the file the links share instead of turning a link into a file of its own.
// A link to a missing file leads to where that file is to be created.
std::optional<std::string> linkTarget(std::string path, int& error) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) return path;
            error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return path;
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return std::nullopt;
        }
        std::string next(buffer.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : joined({directoryOf(path), "/", next});
    }
    error = ELOOP;
    return std::nullopt;
}

// A save's temporary file is ".<name>.keymapper-save-<process id>-XXXXXX", the last six
// characters mkstemp's.
std::string temporaryPrefix(std::string_view name) {
    return joined({".", name, ".keymapper-save-"});
}

bool isTemporaryNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The process that made a temporary file of this exact name for `name`, or nothing.
std::optional<pid_t> temporaryNameOwner(std::string_view entry, std::string_view name) {
    const std::string prefix = temporaryPrefix(name);
    if (!entry.starts_with(prefix)) return std::nullopt;
    entry.remove_prefix(prefix.size());
    const std::size_t dash = entry.find('-');
    if (dash == 0 || dash > 9 || dash == std::string_view::npos) return std::nullopt;
    const std::string_view digits = entry.substr(0, dash);
    const std::string_view random = entry.substr(dash + 1);
    if (random.size() != 6 ||
        !std::all_of(random.begin(), random.end(), isTemporaryNameCharacter) ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return static_cast<pid_t>(std::stol(std::string(digits)));
}

bool processHasEnded(pid_t process) {
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

// What a save that was killed left beside the file: only regular files of ours with the exact
// temporary name of a process that has ended, and only while the file itself is there.
void removeLeftovers(const std::string& directory, std::string_view name) {
    struct stat target {};
    const std::string targetPath = joined({directory, "/", name});
    if (::stat(targetPath.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return;
    DIR* folder = ::opendir(directory.c_str());
    if (folder == nullptr) return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::optional<pid_t> owner = temporaryNameOwner(entry->d_name, name);
        if (!owner || *owner == ::getpid() || !processHasEnded(*owner)) continue;
        struct stat info {};
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            continue;
        }
        ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

}  // namespace

std::string describeFileError(int error) {
    switch (error) {
        case ENOENT:
            return "目录不存在";
        case ENOTDIR:
            return "路径中有一部分不是目录";
        case EACCES:
        case EPERM:
            return "没有权限";
        case EROFS:
            return "文件系统是只读的";
        case ENOSPC:
            return "磁盘空间不足";
        case EDQUOT:
            return "超出磁盘配额";
        case EISDIR:
            return "这是一个目录";
        case EIO:
            return "输入输出错误";
        case ENAMETOOLONG:
            return "路径太长";
        case ELOOP:
            return "符号链接太多";
        case EEXIST:
            return "文件已存在";
        case EBUSY:
        case ETXTBSY:
            return "文件正被使用";
        case EFBIG:
            return "文件太大";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ENOMEM:
            return "内存不足";
        case EXDEV:
            return "不在同一个文件系统上";
        case EINVAL:
            return "参数无效";
        case ESTALE:
        case ENOTCONN:
        case ETIMEDOUT:
        case EHOSTDOWN:
            return "网络文件系统不可用";
        default:
            // The system's own text is English; the number at least names the reason exactly.
            return "系统错误（错误码 " + std::to_string(error) + "）";
    }
}

std::string PosixFileSystem::programDirectory() const {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return ".";
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string executable(buffer.data(), static_cast<std::size_t>(length));
            return directoryOf(executable);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool PosixFileSystem::fileExists(std::string_view path) const {
    std::string name(path);
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::optional<std::string> PosixFileSystem::read(std::string_view path, std::string& whyNot) const {
    std::string name(path);
    if (name.find('\0') != std::string::npos) {
        whyNot = "路径无效";
        return std::nullopt;
    }
    FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        whyNot = errno == ENOENT ? "文件不存在" : describeFileError(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        whyNot = S_ISDIR(info.st_mode) ? "这是一个目录" : "这不是普通文件";
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            whyNot = describeFileError(errno);
            return std::nullopt;
        }
        if (got == 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

Status PosixFileSystem::replaceFile(std::string_view path, std::string_view bytes) {
    std::string given(path);
    if (given.empty() || given.back() == '/' || given.find('\0') != std::string::npos) {
        return writeFailure(path, "路径无效");
    }
    int linkError = 0;
    std::optional<std::string> resolved = linkTarget(given, linkError);
    if (!resolved) return errnoFailure(path, linkError, "查看链接");
    const std::string& target = *resolved;

    mode_t mode = 0644 & ~currentUmask();
    struct stat info {};
    bool existed = ::stat(target.c_str(), &info) == 0;
    if (existed) {
        if (S_ISDIR(info.st_mode)) return writeFailure(path, "这是一个目录");
        if ((info.st_mode & S_IWUSR) == 0) return writeFailure(path, "文件是只读的");
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errnoFailure(path, errno, "查看文件");
    }

    std::string directory = directoryOf(target);
    std::size_t nameStart = target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1;
    std::string_view name = std::string_view(target).substr(nameStart);
    std::string_view leading = std::string_view(target).substr(0, nameStart);
    removeLeftovers(directory, name);
    // Hidden while it is being written, and in the same directory so that rename is atomic.
    std::string pattern =
        joined({leading, temporaryPrefix(name), std::to_string(::getpid()), "-XXXXXX"});
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (!fd.valid()) return errnoFailure(path, errno, "创建临时文件");
    TemporaryFile temporary(pattern);

    // The owner stays when the saver may give the file away (root); anyone else's save makes
    // the file theirs, as an editor's save would. The mode is set after, since a change of
    // owner clears the set-id bits.
    if (existed && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
        [[maybe_unused]] int ignored = ::fchown(fd.get(), info.st_uid, info.st_gid);
    }
    if (::fchmod(fd.get(), mode) != 0) return errnoFailure(path, errno, "设置权限");
    if (!writeAll(fd.get(), bytes)) return errnoFailure(path, errno, "写入临时文件");
    if (::fsync(fd.get()) != 0) return errnoFailure(path, errno, "写入磁盘");
    if (!fd.close()) return errnoFailure(path, errno, "关闭临时文件");
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
        return errnoFailure(path, errno, "替换文件");
    }
    temporary.keep();
    if (!syncDirectory(directory)) return errnoFailure(path, errno, "写入目录");
    return Status::success();
}

void PosixFileSystem::removeLeftoversOf(std::string_view path) {
    std::string given(path);
    if (given.empty() || given.find('\0') != std::string::npos) return;
    int linkError = 0;
    const std::optional<std::string> target = linkTarget(given, linkError);
    if (!target) return;
    const std::size_t slash = target->rfind('/');
    removeLeftovers(directoryOf(*target),
                    slash == std::string::npos ? *target : target->substr(slash + 1));
}

}  // namespace km::platform

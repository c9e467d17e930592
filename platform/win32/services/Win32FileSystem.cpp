#include "platform/win32/services/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Win32ProgramPath.h"
#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close() {
        if (!valid()) return true;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

// Beside the target, so that the final rename stays on one volume; unique per process and call
// so that two saves never share one: "<name>.<process id>-<count>.tmp".
std::wstring temporaryPathFor(const std::wstring& target) {
    static std::atomic<unsigned> counter{0};
    return target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L".tmp";
}

bool isDigits(std::wstring_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The process id in a name that temporaryPathFor gave for `targetName`, or nothing when the
// name is not exactly of that form (a file of the user's that only looks alike).
std::optional<DWORD> temporaryNameOwner(std::wstring_view name, std::wstring_view targetName) {
    constexpr std::wstring_view kSuffix = L".tmp";
    if (name.size() <= targetName.size() + 1 + kSuffix.size() || !name.ends_with(kSuffix) ||
        CompareStringOrdinal(name.data(), static_cast<int>(targetName.size()), targetName.data(),
                             static_cast<int>(targetName.size()), TRUE) != CSTR_EQUAL ||
        name[targetName.size()] != L'.') {
        return std::nullopt;
    }
    std::wstring_view middle = name.substr(targetName.size() + 1);
    middle.remove_suffix(kSuffix.size());
    const std::size_t dash = middle.find(L'-');
    if (dash == std::wstring_view::npos || !isDigits(middle.substr(0, dash)) ||
        !isDigits(middle.substr(dash + 1)) || dash > 10) {
        return std::nullopt;
    }
    const unsigned long long id = std::stoull(std::wstring(middle.substr(0, dash)));
    if (id > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<DWORD>(id);
}

// A process we may not open is someone else's and may be saving: its files stay.
bool processIsRunning(DWORD processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// The files a save that was killed left beside the target: only names of our exact form, of a
// process that has ended, and only while the target is there (a save killed inside ReplaceFile
// may have left the old file under such a name and no target).
void removeLeftovers(const std::wstring& target) {
    const std::size_t slash = target.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    const DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (targetAttributes == INVALID_FILE_ATTRIBUTES ||
        (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return;
    }
    const std::wstring directory = target.substr(0, slash + 1);
    const std::wstring targetName = target.substr(slash + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW((target + L".*.tmp").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0) {
            continue;
        }
        const std::optional<DWORD> owner = temporaryNameOwner(found.cFileName, targetName);
        if (!owner || *owner == GetCurrentProcessId() || processIsRunning(*owner)) continue;
        DeleteFileW((directory + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

Status saveFailure(std::string_view path, std::string_view reason) {
    return Status::failure("无法保存文件 " + std::string(path) + "：" + std::string(reason));
}

Status saveFailure(std::string_view path, DWORD errorCode) {
    return saveFailure(path, systemErrorText(errorCode));
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk =
            bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Windows would refuse the rename onto a read-only file; Wine may not, so the check is ours.
bool isReadOnly(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The attributes of the old file that the new one takes over (a hidden file stays hidden).
DWORD keptAttributes(DWORD attributes) {
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kept) == 0) {
        return FILE_ATTRIBUTE_NORMAL;
    }
    return attributes & kept;
}

// The file a symbolic link leads to, so that a save replaces the file the links share; the
// path itself when it is no link, is missing, or the system cannot say.
std::wstring finalPathOf(const std::wstring& path) {
    FileHandle file(CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return path;
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            file.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return path;
        if (length < final.size()) {
            final.resize(length);
            return final;
        }
        final.resize(length + 1);
    }
}

// Renames the written file over the target through its handle with POSIX semantics
// (Windows 10 1607 and later, on NTFS): readers that opened the old file sharing delete
// access keep reading it. Older systems and other file systems refuse the request.
// The class of FILE_RENAME_INFO with flags, two after FileIdExtdDirectoryRestartInfo; the
// MinGW headers declare it only for a version number _WIN32_WINNT never takes.
constexpr auto kFileRenameInfoEx =
    static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdExtdDirectoryRestartInfo + 2);

bool renameOverPosixStyle(HANDLE file, const std::wstring& target, DWORD& error) {
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.data(), nameBytes);
    if (SetFileInformationByHandle(file, kFileRenameInfoEx, info,
                                   static_cast<DWORD>(buffer.size()))) {
        return true;
    }
    error = GetLastError();
    return false;
}

bool isRefusedRequest(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Another program has the old file open (a scanner or an indexer lets go within moments).
bool isHeldByAnotherProgram(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
}

// Classic rename semantics refuse to replace a file that any program has open, even one that
// shares delete access. ReplaceFile renames such a file aside first, which its readers allow,
// so they keep reading the old bytes; the old file goes to a backup name while that happens,
// so that it is never lost, and comes back if the new one could not take its name.
DWORD replaceOpenFile(const std::wstring& temporary, const std::wstring& target) {
    const std::wstring backup = temporaryPathFor(target);
    if (ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
        DeleteFileW(backup.c_str());
        return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(backup.c_str(), target.c_str(), 0);
    return error;
}

// A program that holds the old file without sharing delete access (some editors keep the file
// they show open that way) makes the save fail after these tries, with the old file whole; it
// is never written over in place, where a crash or a full disk would leave it cut off.
constexpr int kReplaceAttempts = 3;
constexpr DWORD kReplaceRetryMilliseconds = 20;

DWORD moveIntoPlace(const std::wstring& temporary, const std::wstring& target) {
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (attempt > 0) Sleep(kReplaceRetryMilliseconds);
        if (MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return ERROR_SUCCESS;
        }
        error = GetLastError();
        if (!isHeldByAnotherProgram(error)) return error;
        error = replaceOpenFile(temporary, target);
        if (error == ERROR_SUCCESS || !isHeldByAnotherProgram(error)) return error;
    }
    return error;
}

}  // namespace

std::string Win32FileSystem::programDirectory() const {
    const std::wstring path = programPath();
    const auto slash = path.find_last_of(L"\\/");
    return toUtf8(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

bool Win32FileSystem::fileExists(std::string_view path) const {
    const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> Win32FileSystem::read(std::string_view path, std::string& whyNot) const {
    FileHandle file(CreateFileW(toWide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        whyNot = systemErrorText(GetLastError());
        return std::nullopt;
    }
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            whyNot = systemErrorText(GetLastError());
            return std::nullopt;
        }
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

Status Win32FileSystem::replaceFile(std::string_view path, std::string_view bytes) {
    const std::wstring target = finalPathOf(toWide(path));
    const DWORD oldAttributes = GetFileAttributesW(target.c_str());
    // A rename over a folder would fail, and ReplaceFile would move the folder aside instead.
    if (oldAttributes != INVALID_FILE_ATTRIBUTES &&
        (oldAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return saveFailure(path, "这是一个文件夹");
    }
    if (isReadOnly(oldAttributes)) return saveFailure(path, "文件是只读的");
    removeLeftovers(target);

    const std::wstring temporary = temporaryPathFor(target);
    FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                keptAttributes(oldAttributes), nullptr));
    if (!file.valid()) return saveFailure(path, GetLastError());

    DWORD error = ERROR_SUCCESS;
    if (!writeAll(file.get(), bytes) || !FlushFileBuffers(file.get())) error = GetLastError();
    bool renamed = false;
    if (error == ERROR_SUCCESS) {
        DWORD renameError = ERROR_SUCCESS;
        renamed = renameOverPosixStyle(file.get(), target, renameError);
        if (!renamed && !isRefusedRequest(renameError) && !isHeldByAnotherProgram(renameError)) {
            error = renameError;
        }
    }
    if (!file.close() && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS && !renamed) error = moveIntoPlace(temporary, target);
    if (error != ERROR_SUCCESS) {
        DeleteFileW(temporary.c_str());
        return saveFailure(path, error);
    }
    return Status::success();
}

void Win32FileSystem::removeLeftoversOf(std::string_view path) {
    removeLeftovers(finalPathOf(toWide(path)));
}

}  // namespace km::win32

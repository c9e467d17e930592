#include "platform/win32/services/BrowserEmulation.h"

#include <windows.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/Win32ProgramPath.h"
#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

// --- Registry values under the current user ---

class Key {
  public:
    Key() = default;
    explicit Key(HKEY key) : key_(key) {}
    Key(Key&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    Key& operator=(Key&& other) noexcept {
        std::swap(key_, other.key_);
        return *this;
    }
    ~Key() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

  private:
    HKEY key_ = nullptr;
};

Key openKey(const std::wstring& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
    return Key(key);
}

bool keyExists(const std::wstring& path) {
    return static_cast<bool>(openKey(path, KEY_QUERY_VALUE));
}

Status failure(LSTATUS result) {
    return Status::failure(systemErrorText(static_cast<unsigned long>(result)));
}

// Creates the key and every missing key above it.
Status createKey(const std::wstring& path) {
    HKEY key = nullptr;
    const LSTATUS result = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return failure(result);
    RegCloseKey(key);
    return Status::success();
}

// The keys on the way down to `path` (itself included) that do not exist yet, outermost first.
std::vector<std::wstring> missingKeys(const std::wstring& path) {
    std::vector<std::wstring> missing;
    std::size_t end = 0;
    while (end != std::wstring::npos) {
        end = path.find(L'\\', end + 1);
        std::wstring prefix = path.substr(0, end);
        if (!missing.empty() || !keyExists(prefix)) missing.push_back(std::move(prefix));
    }
    return missing;
}

bool keyIsEmpty(const std::wstring& path) {
    const Key key = openKey(path, KEY_QUERY_VALUE);
    if (!key) return false;
    DWORD subkeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return subkeys == 0 && values == 0;
}

void deleteKeyIfEmpty(const std::wstring& path) {
    if (keyIsEmpty(path)) RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

void deleteValue(const std::wstring& path, const std::wstring& name) {
    const Key key = openKey(path, KEY_SET_VALUE);
    if (key) RegDeleteValueW(key.get(), name.c_str());
}

enum class EmulationValue { Absent, Ours, Other };

// Ours means the mode this program writes; anything else (another mode, another type) is not.
EmulationValue readEmulationValue(const BrowserEmulationKeys& keys, const std::wstring& name) {
    DWORD type = 0;
    unsigned long long data = 0;
    DWORD size = sizeof(data);
    const LSTATUS result = RegGetValueW(HKEY_CURRENT_USER, keys.emulation.c_str(), name.c_str(),
                                        RRF_RT_ANY | RRF_NOEXPAND, &type, &data, &size);
    if (result == ERROR_FILE_NOT_FOUND) return EmulationValue::Absent;
    const bool ours = result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(DWORD) &&
                      static_cast<DWORD>(data) == kBrowserEmulationMode;
    return ours ? EmulationValue::Ours : EmulationValue::Other;
}

Status writeEmulationValue(const BrowserEmulationKeys& keys, const std::wstring& name) {
    const Key key = openKey(keys.emulation, KEY_SET_VALUE);
    if (!key) return Status::failure("the browser emulation key cannot be opened");
    const DWORD mode = kBrowserEmulationMode;
    const LSTATUS result = RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&mode), sizeof(mode));
    return result == ERROR_SUCCESS ? Status::success() : failure(result);
}

std::optional<std::vector<std::wstring>> readList(const std::wstring& path,
                                                  const std::wstring& name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_MULTI_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_MULTI_SZ, nullptr,
                     data.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<std::wstring> items;
    for (std::size_t start = 0; start < data.size();) {
        const std::size_t end = data.find(L'\0', start);
        if (end == start || end == std::wstring::npos) break;
        items.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

Status writeList(const std::wstring& path, const std::wstring& name,
                 const std::vector<std::wstring>& items) {
    std::wstring data;
    for (const std::wstring& item : items) data += item + L'\0';
    data += L'\0';
    const Key key = openKey(path, KEY_SET_VALUE);
    if (!key) return Status::failure("the key of the browser emulation notes cannot be opened");
    const LSTATUS result = RegSetValueExW(key.get(), name.c_str(), 0, REG_MULTI_SZ,
                                          reinterpret_cast<const BYTE*>(data.data()),
                                          static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    return result == ERROR_SUCCESS ? Status::success() : failure(result);
}

std::vector<std::wstring> valueNames(const std::wstring& path) {
    std::vector<std::wstring> names;
    const Key key = openKey(path, KEY_QUERY_VALUE);
    if (!key) return names;
    for (DWORD index = 0;; ++index) {
        std::wstring name(16384, L'\0');
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS) {
            break;
        }
        name.resize(length);
        names.push_back(std::move(name));
    }
    return names;
}

// --- The notes ---

// The notes' value that lists the keys a run of ours created; no file name can contain '<'.
constexpr wchar_t kCreatedKeys[] = L"<created keys>";

std::wstring describe(const ProcessIdentity& process) {
    return std::to_wstring(process.id) + L":" + std::to_wstring(process.started);
}

std::optional<unsigned long long> parseNumber(std::wstring_view digits) {
    if (digits.empty() || digits.size() > 19) return std::nullopt;
    unsigned long long number = 0;
    for (wchar_t digit : digits) {
        if (digit < L'0' || digit > L'9') return std::nullopt;
        number = number * 10 + static_cast<unsigned long long>(digit - L'0');
    }
    return number;
}

// "id:started", as describe() writes it; anything else is not an owner.
std::optional<ProcessIdentity> parseIdentity(std::wstring_view text) {
    const std::size_t colon = text.find(L':');
    if (colon == std::wstring_view::npos) return std::nullopt;
    const std::optional<unsigned long long> id = parseNumber(text.substr(0, colon));
    const std::optional<unsigned long long> started = parseNumber(text.substr(colon + 1));
    if (!id || !started || *id > 0xFFFFFFFFull) return std::nullopt;
    return ProcessIdentity{static_cast<unsigned long>(*id), *started};
}

std::vector<ProcessIdentity> parseOwners(const std::vector<std::wstring>& items) {
    std::vector<ProcessIdentity> owners;
    for (const std::wstring& item : items) {
        if (std::optional<ProcessIdentity> owner = parseIdentity(item)) owners.push_back(*owner);
    }
    return owners;
}

bool sameProcess(const ProcessIdentity& a, const ProcessIdentity& b) {
    return a.id == b.id && a.started == b.started;
}

Status writeOwners(const BrowserEmulationKeys& keys, const std::wstring& fileName,
                   const std::vector<ProcessIdentity>& owners) {
    std::vector<std::wstring> items;
    for (const ProcessIdentity& owner : owners) items.push_back(describe(owner));
    return writeList(keys.owners, fileName, items);
}

// Forgets the record of `fileName` and, when the value is still the one we write, the value.
void dropRecord(const BrowserEmulationKeys& keys, const std::wstring& fileName) {
    if (readEmulationValue(keys, fileName) == EmulationValue::Ours)
        deleteValue(keys.emulation, fileName);
    deleteValue(keys.owners, fileName);
}

// Once no record is left, the keys a run of ours created go (those still empty), deepest
// first, and with them the notes' own key and the key of the program above it.
void removeCreatedKeysWhenUnused(const BrowserEmulationKeys& keys) {
    for (const std::wstring& name : valueNames(keys.owners)) {
        if (name != kCreatedKeys) return;
    }
    std::vector<std::wstring> created =
        readList(keys.owners, kCreatedKeys).value_or(std::vector<std::wstring>{});
    deleteValue(keys.owners, kCreatedKeys);
    created.push_back(keys.owners);
    const std::size_t slash = keys.owners.find_last_of(L'\\');
    if (slash != std::wstring::npos) created.push_back(keys.owners.substr(0, slash));
    std::sort(created.begin(), created.end(),
              [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& path : created) deleteKeyIfEmpty(path);
}

// Clears what runs that are gone left behind: their owner entries, the values no running copy
// holds any longer, and at last the keys.
void sweep(const BrowserEmulationKeys& keys) {
    for (const std::wstring& name : valueNames(keys.owners)) {
        if (name == kCreatedKeys) continue;
        const std::vector<ProcessIdentity> owners =
            parseOwners(readList(keys.owners, name).value_or(std::vector<std::wstring>{}));
        std::vector<ProcessIdentity> running;
        for (const ProcessIdentity& owner : owners) {
            if (isRunning(owner, name)) running.push_back(owner);
        }
        if (running.empty()) {
            dropRecord(keys, name);
        } else if (running.size() != owners.size()) {
            writeOwners(keys, name, running);
        }
    }
    removeCreatedKeysWhenUnused(keys);
}

// Notes the keys that are missing before creating them, so that a run that dies in between
// still leaves a note of them.
Status createNotedKey(const BrowserEmulationKeys& keys, const std::wstring& path) {
    const std::vector<std::wstring> missing = missingKeys(path);
    if (missing.empty()) return Status::success();
    std::vector<std::wstring> created =
        readList(keys.owners, kCreatedKeys).value_or(std::vector<std::wstring>{});
    created.insert(created.end(), missing.begin(), missing.end());
    if (Status noted = writeList(keys.owners, kCreatedKeys, created); !noted) return noted;
    return createKey(path);
}

// --- Copies of the program running at once ---

// The user's own SID as text ("S-1-5-21-..."); empty when the token cannot tell.
std::wstring userSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::wstring text;
    if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

// Lets every copy of this user wait on the lock and release it, elevated or not: an elevated
// copy's default security would grant its administrators only, and its high label would keep
// copies of medium integrity from writing (releasing) the mutex.
class LockSecurity {
  public:
    LockSecurity() {
        const std::wstring sid = userSid();
        if (sid.empty()) return;
        // Waiting and releasing (SYNCHRONIZE | MUTEX_MODIFY_STATE) are all a copy does with it.
        const std::wstring sddl = L"D:(A;;0x100001;;;" + sid + L")S:(ML;;NW;;;LW)";
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                             &descriptor_, nullptr);
        attributes_.nLength = sizeof(attributes_);
        attributes_.lpSecurityDescriptor = descriptor_;
    }
    LockSecurity(const LockSecurity&) = delete;
    LockSecurity& operator=(const LockSecurity&) = delete;
    ~LockSecurity() {
        if (descriptor_ != nullptr) LocalFree(descriptor_);
    }
    // Without a descriptor the mutex gets the default one, which serves copies of one level.
    SECURITY_ATTRIBUTES* attributes() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

constexpr DWORD kLockRetryMs = 20;

unsigned long long asNumber(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::optional<unsigned long long> startTime(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    return asNumber(created);
}

// The value is named after the program's file name alone ("keymapper.exe").
std::wstring programFileName() {
    const std::wstring path = programPath();
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

BrowserEmulationClaim& processClaim() {
    static BrowserEmulationClaim claim(programFileName(), currentProcessIdentity());
    return claim;
}

}  // namespace

ProcessIdentity currentProcessIdentity() {
    return {GetCurrentProcessId(), startTime(GetCurrentProcess()).value_or(0)};
}

NotesLock::NotesLock(const std::wstring& name, unsigned long waitMs) {
    LockSecurity security;
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    HANDLE mutex = nullptr;
    for (;;) {
        mutex = CreateMutexExW(security.attributes(), name.c_str(), 0,
                               SYNCHRONIZE | MUTEX_MODIFY_STATE);
        // A mutex that refuses us was made by a copy of an earlier build running elevated, and it
        // goes when that copy leaves its lock; until then this copy waits its turn.
        if (mutex != nullptr || GetLastError() != ERROR_ACCESS_DENIED ||
            GetTickCount64() >= deadline) {
            break;
        }
        Sleep(kLockRetryMs);
    }
    if (mutex == nullptr) return;
    mutex_ = mutex;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    const DWORD waited = WaitForSingleObject(mutex, left);
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

NotesLock::~NotesLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

namespace {

// The file name of the program that runs with `id`, from the list of processes, which names
// them without opening them.
void listImageName(unsigned long id, ProcessLookup& lookup) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    BOOL more = Process32FirstW(snapshot, &entry);
    lookup.listRead = more != FALSE;
    for (; more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == id) {
            lookup.imageName = entry.szExeFile;
            break;
        }
    }
    CloseHandle(snapshot);
}

bool sameFileName(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

ProcessLookup lookUpProcess(unsigned long id) {
    ProcessLookup lookup;
    HANDLE handle =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (handle != nullptr) {
        lookup.found = ProcessLookup::Found::Opened;
        lookup.exited = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    } else if (GetLastError() == ERROR_ACCESS_DENIED) {
        lookup.found = ProcessLookup::Found::Refused;
        // Waiting may be refused where querying is not: the creation time still tells the run.
        handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    } else {
        return lookup;
    }
    if (handle != nullptr) {
        lookup.started = startTime(handle);
        CloseHandle(handle);
    }
    if (!lookup.started && !lookup.exited) listImageName(id, lookup);
    return lookup;
}

bool stillRunning(const ProcessIdentity& noted, const ProcessLookup& lookup,
                  std::wstring_view fileName) {
    if (lookup.found == ProcessLookup::Found::None || lookup.exited) return false;
    if (lookup.started) return *lookup.started == noted.started;
    // The creation time cannot be read (the process refuses even a query), so the id alone must
    // tell. A process of another file name is not a run of this one: the id was reused, and the
    // note goes. One of this file name is taken for the noted run (a copy run elevated or by
    // another account); should it be a later run that reused the id, the note goes when that run
    // ends, not later. A process list that cannot be read keeps the note until the next look.
    if (!lookup.listRead) return true;
    return lookup.imageName && sameFileName(*lookup.imageName, fileName);
}

bool isRunning(const ProcessIdentity& process, std::wstring_view fileName) {
    return stillRunning(process, lookUpProcess(process.id), fileName);
}

BrowserEmulationClaim::BrowserEmulationClaim(std::wstring fileName, ProcessIdentity owner,
                                             BrowserEmulationKeys keys)
    : fileName_(std::move(fileName)), owner_(owner), keys_(std::move(keys)) {}

Status BrowserEmulationClaim::acquire() {
    if (holds_) return Status::success();
    if (fileName_.empty()) return Status::failure("the program's file name is unknown");
    const NotesLock lock(keys_.lock, keys_.lockWaitMs);
    if (!lock.held()) return Status::failure("the lock of the browser emulation notes is taken");
    sweep(keys_);
    const EmulationValue value = readEmulationValue(keys_, fileName_);
    const std::optional<std::vector<std::wstring>> record = readList(keys_.owners, fileName_);
    // A value that no run of ours has noted is the user's (or another program's): it stays.
    if (value == EmulationValue::Other || (value == EmulationValue::Ours && !record))
        return Status::success();
    std::vector<ProcessIdentity> owners = parseOwners(record.value_or(std::vector<std::wstring>{}));
    owners.push_back(owner_);
    // The note comes first: a run that dies before writing the value leaves only a note,
    // which the next run clears.
    // The notes' own key needs no note: it goes whenever it is empty.
    if (Status made = createKey(keys_.owners); !made) return made;
    if (Status noted = writeOwners(keys_, fileName_, owners); !noted) return noted;
    holds_ = true;
    if (value == EmulationValue::Absent) {
        if (Status made = createNotedKey(keys_, keys_.emulation); !made) return made;
        if (Status written = writeEmulationValue(keys_, fileName_); !written) return written;
    }
    return Status::success();
}

void BrowserEmulationClaim::release() {
    if (!holds_) return;
    holds_ = false;
    // Without the lock the note stays: this run is gone by the time another looks, and the next
    // run that acquires or releases clears what it holds.
    const NotesLock lock(keys_.lock, keys_.lockWaitMs);
    if (!lock.held()) return;
    std::vector<ProcessIdentity> owners =
        parseOwners(readList(keys_.owners, fileName_).value_or(std::vector<std::wstring>{}));
    std::erase_if(owners, [this](const ProcessIdentity& p) { return sameProcess(p, owner_); });
    if (owners.empty()) {
        dropRecord(keys_, fileName_);
    } else {
        writeOwners(keys_, fileName_, owners);
    }
    sweep(keys_);
}

Status ensureBrowserEmulation() {
    return processClaim().acquire();
}

void releaseBrowserEmulation() {
    processClaim().release();
}

}  // namespace km::win32

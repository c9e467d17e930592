#include <windows.h>
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Win32ProgramPath.h"
#include "platform/win32/services/BrowserEmulation.h"
#include "platform/win32/window/Win32Window.h"
#include "tests/win32/MessagePump.h"

namespace km::win32 {
namespace {

// A tree of its own under the current user stands for the two places the program writes. Its
// "emulation" key stands for the Internet Explorer key that exists on every machine; the keys
// below it are the ones the program may have to create.
constexpr wchar_t kRoot[] = L"Software\\keymapper-tests";
constexpr wchar_t kExisting[] = L"Software\\keymapper-tests\\emulation";
constexpr wchar_t kFeatureControl[] = L"Software\\keymapper-tests\\emulation\\FeatureControl";

constexpr wchar_t kTestLock[] = L"Local\\keymapper-tests-browser-emulation";

BrowserEmulationKeys testKeys() {
    return {L"Software\\keymapper-tests\\emulation\\FeatureControl\\FEATURE_BROWSER_EMULATION",
            L"Software\\keymapper-tests\\notes\\BrowserEmulation", kTestLock, 10000};
}

bool keyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A value as the registry holds it: its type and its bytes; nullopt when absent.
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool operator==(const Value&) const = default;
};

Value dword(DWORD number) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&number);
    return {REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof(number))};
}

Value text(const std::wstring& content) {
    const auto* bytes = reinterpret_cast<const BYTE*>(content.c_str());
    return {REG_SZ, std::vector<BYTE>(bytes, bytes + (content.size() + 1) * sizeof(wchar_t))};
}

void PrintTo(const Value& value, std::ostream* out) {
    *out << "type " << value.type << ", " << value.bytes.size() << " bytes";
    if (value.type == REG_DWORD && value.bytes.size() == sizeof(DWORD)) {
        *out << " = " << *reinterpret_cast<const DWORD*>(value.bytes.data());
    }
}

std::optional<Value> readValue(const std::wstring& path, const std::wstring& name) {
    Value value;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                     &value.type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                     &value.type, value.bytes.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    return value;
}

void writeValue(const std::wstring& path, const std::wstring& name, const Value& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name.c_str(), 0, value.type, value.bytes.data(),
                   static_cast<DWORD>(value.bytes.size()));
    RegCloseKey(key);
}

// A second copy of the program, as far as the notes can tell: a real process, held suspended
// until it is killed the way a crash ends a run. A refusing one grants no access to its process
// object (an empty DACL), as a copy run by another account or a system process refuses us.
class OtherRun {
  public:
    explicit OtherRun(bool refusing = false) {
        const std::wstring self = programPath();
        std::wstring commandLine = L"\"" + self + L"\" --gtest_list_tests";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (refusing && !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                            L"D:", SDDL_REVISION_1, &descriptor, nullptr)) {
            return;
        }
        SECURITY_ATTRIBUTES security{sizeof(security), descriptor, FALSE};
        const BOOL made =
            CreateProcessW(self.c_str(), commandLine.data(), refusing ? &security : nullptr,
                           nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &process_);
        if (descriptor != nullptr) LocalFree(descriptor);
        if (!made) return;
        FILETIME created{};
        FILETIME exited{};
        FILETIME kernel{};
        FILETIME user{};
        GetProcessTimes(process_.hProcess, &created, &exited, &kernel, &user);
        identity_ = {process_.dwProcessId,
                     (static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
                         created.dwLowDateTime};
    }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;
    ~OtherRun() {
        crash();
        if (process_.hThread != nullptr) CloseHandle(process_.hThread);
        if (process_.hProcess != nullptr) CloseHandle(process_.hProcess);
    }

    bool started() const { return process_.hProcess != nullptr; }
    ProcessIdentity identity() const { return identity_; }
    void crash() {
        if (process_.hProcess == nullptr || crashed_) return;
        TerminateProcess(process_.hProcess, 3);
        WaitForSingleObject(process_.hProcess, 10000);
        crashed_ = true;
    }

  private:
    PROCESS_INFORMATION process_{};
    ProcessIdentity identity_;
    bool crashed_ = false;
};

class BrowserEmulationTest : public testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
        writeValue(kExisting, L"unrelated", dword(1));
        ASSERT_TRUE(keyExists(kExisting));
        ASSERT_FALSE(keyExists(kFeatureControl));
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kRoot); }

    std::optional<Value> emulationValue(const std::wstring& name = L"keymapper.exe") const {
        return readValue(keys.emulation, name);
    }
    // Nothing of the program's is left: the keys it created and its notes are gone, the key
    // that was there before is still there.
    void expectMachineAsFound() const {
        EXPECT_FALSE(keyExists(kFeatureControl));
        EXPECT_FALSE(keyExists(L"Software\\keymapper-tests\\notes"));
        EXPECT_TRUE(keyExists(kExisting));
        EXPECT_EQ(readValue(kExisting, L"unrelated"), dword(1));
    }

    BrowserEmulationKeys keys = testKeys();
    ProcessIdentity self = currentProcessIdentity();
};

TEST_F(BrowserEmulationTest, AbsentValueIsWrittenWhileRunningAndGoesWithTheKeysItNeeded) {
    BrowserEmulationClaim claim(L"keymapper.exe", self, keys);
    ASSERT_TRUE(claim.acquire().ok) << claim.acquire().error;
    EXPECT_TRUE(claim.holds());
    EXPECT_EQ(emulationValue(), dword(kBrowserEmulationMode));
    claim.release();
    EXPECT_FALSE(claim.holds());
    EXPECT_EQ(emulationValue(), std::nullopt);
    expectMachineAsFound();
}

TEST_F(BrowserEmulationTest, ValueThatWasThereBeforeIsLeftAsItWas) {
    const Value before[] = {dword(kBrowserEmulationMode), dword(7000), text(L"11001"), dword(0)};
    for (const Value& value : before) {
        writeValue(keys.emulation, L"keymapper.exe", value);
        writeValue(keys.emulation, L"other.exe", dword(9000));
        {
            BrowserEmulationClaim claim(L"keymapper.exe", self, keys);
            EXPECT_TRUE(claim.acquire().ok);
            EXPECT_FALSE(claim.holds());
            EXPECT_EQ(emulationValue(), value);
        }  // released on the way out
        EXPECT_EQ(emulationValue(), value);
        EXPECT_EQ(emulationValue(L"other.exe"), dword(9000));
        EXPECT_FALSE(keyExists(L"Software\\keymapper-tests\\notes"));
    }
}

TEST_F(BrowserEmulationTest, TwoCopiesShareTheValueUntilTheLastOneLeaves) {
    OtherRun other;
    ASSERT_TRUE(other.started());
    for (bool firstLeavesFirst : {true, false}) {
        auto first = std::make_unique<BrowserEmulationClaim>(L"keymapper.exe", self, keys);
        auto second =
            std::make_unique<BrowserEmulationClaim>(L"keymapper.exe", other.identity(), keys);
        ASSERT_TRUE(first->acquire().ok);
        ASSERT_TRUE(second->acquire().ok);
        EXPECT_TRUE(first->holds());
        EXPECT_TRUE(second->holds());
        (firstLeavesFirst ? first : second)->release();
        EXPECT_EQ(emulationValue(), dword(kBrowserEmulationMode)) << firstLeavesFirst;
        (firstLeavesFirst ? second : first)->release();
        EXPECT_EQ(emulationValue(), std::nullopt) << firstLeavesFirst;
        expectMachineAsFound();
    }
}

TEST_F(BrowserEmulationTest, ValueLeftByACrashedRunIsTheProgramsNotTheUsers) {
    OtherRun crashed;
    ASSERT_TRUE(crashed.started());
    BrowserEmulationClaim left(L"keymapper.exe", crashed.identity(), keys);
    ASSERT_TRUE(left.acquire().ok);
    crashed.crash();
    ASSERT_EQ(emulationValue(), dword(kBrowserEmulationMode));

    BrowserEmulationClaim next(L"keymapper.exe", self, keys);
    ASSERT_TRUE(next.acquire().ok);
    EXPECT_TRUE(next.holds());
    next.release();
    EXPECT_EQ(emulationValue(), std::nullopt);
    expectMachineAsFound();
}

// The crashed run's id now belongs to a process we may not open, of another program: the
// note goes with the value, instead of being kept for as long as that process runs.
TEST_F(BrowserEmulationTest, NoteOfACrashedRunWhoseIdARefusingProgramTookIsCleared) {
    OtherRun refusing(true);
    ASSERT_TRUE(refusing.started());
    if (lookUpProcess(refusing.identity().id).found != ProcessLookup::Found::Refused) {
        GTEST_SKIP() << "this system lets us open a process whose empty DACL grants nothing";
    }
    const ProcessIdentity crashed{refusing.identity().id, refusing.identity().started - 1};
    BrowserEmulationClaim left(L"keymapper.exe", crashed, keys);
    ASSERT_TRUE(left.acquire().ok);

    BrowserEmulationClaim next(L"keymapper.exe", self, keys);
    ASSERT_TRUE(next.acquire().ok);
    next.release();
    EXPECT_EQ(emulationValue(), std::nullopt);
    expectMachineAsFound();
}

TEST_F(BrowserEmulationTest, RunOfAnotherFileNameClearsWhatACrashedRunLeft) {
    OtherRun crashed;
    ASSERT_TRUE(crashed.started());
    BrowserEmulationClaim left(L"keymapper-copy.exe", crashed.identity(), keys);
    ASSERT_TRUE(left.acquire().ok);
    crashed.crash();

    BrowserEmulationClaim next(L"keymapper.exe", self, keys);
    ASSERT_TRUE(next.acquire().ok);
    EXPECT_EQ(emulationValue(L"keymapper-copy.exe"), std::nullopt);
    next.release();
    expectMachineAsFound();
}

TEST_F(BrowserEmulationTest, RenamedCopiesEachAddAndRemoveTheirOwnValue) {
    BrowserEmulationClaim first(L"keymapper.exe", self, keys);
    BrowserEmulationClaim renamed(L"keymapper (2).exe", self, keys);
    ASSERT_TRUE(first.acquire().ok);
    ASSERT_TRUE(renamed.acquire().ok);
    first.release();
    EXPECT_EQ(emulationValue(), std::nullopt);
    EXPECT_EQ(emulationValue(L"keymapper (2).exe"), dword(kBrowserEmulationMode));
    renamed.release();
    EXPECT_EQ(emulationValue(L"keymapper (2).exe"), std::nullopt);
    expectMachineAsFound();
}

TEST_F(BrowserEmulationTest, ValueTheUserChangesWhileTheProgramRunsIsKept) {
    BrowserEmulationClaim claim(L"keymapper.exe", self, keys);
    ASSERT_TRUE(claim.acquire().ok);
    writeValue(keys.emulation, L"keymapper.exe", dword(10000));
    claim.release();
    EXPECT_EQ(emulationValue(), dword(10000));
    EXPECT_FALSE(keyExists(L"Software\\keymapper-tests\\notes"));
}

TEST_F(BrowserEmulationTest, KeysThatOthersFilledMeanwhileStay) {
    BrowserEmulationClaim claim(L"keymapper.exe", self, keys);
    ASSERT_TRUE(claim.acquire().ok);
    writeValue(keys.emulation, L"other.exe", dword(9000));
    claim.release();
    EXPECT_EQ(emulationValue(), std::nullopt);
    EXPECT_EQ(emulationValue(L"other.exe"), dword(9000));
    EXPECT_FALSE(keyExists(L"Software\\keymapper-tests\\notes"));
}

// The end of the session releases first; the way out releases once more, and must not take
// what a copy of ours acquired in between.
TEST_F(BrowserEmulationTest, SecondReleaseLeavesWhatAnotherCopyHoldsSinceTheFirst) {
    OtherRun other;
    ASSERT_TRUE(other.started());
    BrowserEmulationClaim claim(L"keymapper.exe", self, keys);
    ASSERT_TRUE(claim.acquire().ok);
    claim.release();
    BrowserEmulationClaim otherClaim(L"keymapper.exe", other.identity(), keys);
    ASSERT_TRUE(otherClaim.acquire().ok);
    claim.release();
    EXPECT_EQ(emulationValue(), dword(kBrowserEmulationMode));
    otherClaim.release();
    expectMachineAsFound();
}

TEST(ProcessIdentityTest, OnlyTheSameRunCountsAsRunning) {
    constexpr wchar_t kName[] = L"km_win32_tests.exe";
    const ProcessIdentity self = currentProcessIdentity();
    EXPECT_NE(self.started, 0u);
    EXPECT_TRUE(isRunning(self, kName));
    EXPECT_FALSE(isRunning({self.id, self.started + 1}, kName));  // a later process with our id
    OtherRun other;
    ASSERT_TRUE(other.started());
    EXPECT_TRUE(isRunning(other.identity(), kName));
    other.crash();
    EXPECT_FALSE(isRunning(other.identity(), kName));
}

// A run we may neither wait on nor query: its start time is unknown, and the file name that
// the process list gives for its id decides.
TEST(ProcessIdentityTest, RunThatRefusesEveryAccessIsToldByItsFileName) {
    OtherRun refusing(true);
    ASSERT_TRUE(refusing.started());
    const ProcessLookup lookup = lookUpProcess(refusing.identity().id);
    if (lookup.found != ProcessLookup::Found::Refused || lookup.started) {
        GTEST_SKIP() << "this system lets us open a process whose empty DACL grants nothing";
    }
    EXPECT_TRUE(isRunning(refusing.identity(), L"km_win32_tests.exe"));
    // The id reused by a program of another name: the noted run is gone.
    EXPECT_FALSE(isRunning(refusing.identity(), L"keymapper.exe"));
    refusing.crash();
    EXPECT_FALSE(isRunning(refusing.identity(), L"km_win32_tests.exe"));
}

// What is decided from each answer the system may give about a noted id.
TEST(ProcessIdentityTest, NotedRunCountsAsRunningOnlyWhatTheSystemToldShowsIt) {
    using Found = ProcessLookup::Found;
    const ProcessIdentity noted{1234, 5000};
    struct Case {
        const char* what;
        ProcessLookup lookup;
        bool running;
    };
    const Case cases[] = {
        {"no process has the id", {Found::None, false, {}, false, {}}, false},
        {"opened, same start", {Found::Opened, false, 5000ull, false, {}}, true},
        {"opened, later start (id reused)", {Found::Opened, false, 9000ull, false, {}}, false},
        {"opened, exited", {Found::Opened, true, 5000ull, false, {}}, false},
        {"refused waiting, same start", {Found::Refused, false, 5000ull, false, {}}, true},
        {"refused waiting, other start", {Found::Refused, false, 9000ull, false, {}}, false},
        {"refused, unknown start, another program",
         {Found::Refused, false, {}, true, L"svchost.exe"},
         false},
        {"refused, unknown start, this program",
         {Found::Refused, false, {}, true, L"KEYMAPPER.EXE"},
         true},
        {"refused, unknown start, not listed", {Found::Refused, false, {}, true, {}}, false},
        {"refused, unknown start, no list", {Found::Refused, false, {}, false, {}}, true},
        {"opened, unknown start, another program",
         {Found::Opened, false, {}, true, L"notepad.exe"},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stillRunning(noted, c.lookup, L"keymapper.exe"), c.running) << c.what;
}

// --- The notes' lock ---

// The user's SID, as the token gives it.
std::vector<BYTE> userSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool read = GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != FALSE;
    CloseHandle(token);
    if (!read) return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// A mutex of that name made by someone else, that refuses every access: what a copy of an
// earlier build, run elevated, leaves while it holds its lock.
class RefusingMutex {
  public:
    explicit RefusingMutex(const wchar_t* name) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:", SDDL_REVISION_1,
                                                                  &descriptor, nullptr)) {
            return;
        }
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
        mutex_ = CreateMutexW(&attributes, FALSE, name);
        LocalFree(descriptor);
    }
    RefusingMutex(const RefusingMutex&) = delete;
    RefusingMutex& operator=(const RefusingMutex&) = delete;
    ~RefusingMutex() { close(); }
    bool made() const { return mutex_ != nullptr; }
    void close() {
        if (mutex_ != nullptr) CloseHandle(mutex_);
        mutex_ = nullptr;
    }

  private:
    HANDLE mutex_ = nullptr;
};

TEST(NotesLockTest, MutexLetsEveryCopyOfTheUserInWhateverItsIntegrityLevel) {
    const NotesLock lock(kTestLock, 1000);
    ASSERT_TRUE(lock.held());
    HANDLE mutex = OpenMutexW(READ_CONTROL, FALSE, kTestLock);
    ASSERT_NE(mutex, nullptr);
    PACL dacl = nullptr;
    PACL sacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(mutex, SE_KERNEL_OBJECT,
                              DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, &sacl, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(mutex);

    const std::vector<BYTE> user = userSid();
    ASSERT_FALSE(user.empty());
    DWORD userRights = 0;
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (GetAce(dacl, index, reinterpret_cast<void**>(&ace)) &&
            ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&ace->SidStart, const_cast<BYTE*>(user.data()))) {
            userRights |= ace->Mask;
        }
    }
    EXPECT_EQ(userRights & (SYNCHRONIZE | MUTEX_MODIFY_STATE),
              static_cast<DWORD>(SYNCHRONIZE | MUTEX_MODIFY_STATE));
    bool lowLabel = false;
    for (DWORD index = 0; sacl != nullptr && index < sacl->AceCount; ++index) {
        SYSTEM_MANDATORY_LABEL_ACE* ace = nullptr;
        if (GetAce(sacl, index, reinterpret_cast<void**>(&ace)) &&
            ace->Header.AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE) {
            PSID label = &ace->SidStart;
            lowLabel = *GetSidSubAuthority(label, 0) == SECURITY_MANDATORY_LOW_RID &&
                       (ace->Mask & SYSTEM_MANDATORY_LABEL_NO_WRITE_UP) != 0;
        }
    }
    EXPECT_TRUE(lowLabel);
    LocalFree(descriptor);
}

TEST_F(BrowserEmulationTest, LockThatRefusesUsFailsTheClaimAndWritesNothing) {
    RefusingMutex refusing(kTestLock);
    ASSERT_TRUE(refusing.made());
    if (NotesLock probe(kTestLock, 0); probe.held()) {
        GTEST_SKIP() << "this system opens a mutex whose empty DACL grants nothing";
    }
    keys.lockWaitMs = 200;
    BrowserEmulationClaim claim(L"keymapper.exe", self, keys);
    const Status acquired = claim.acquire();
    EXPECT_FALSE(acquired.ok);
    EXPECT_FALSE(claim.holds());
    EXPECT_EQ(emulationValue(), std::nullopt);
    expectMachineAsFound();
}

TEST_F(BrowserEmulationTest, LockThatRefusesUsIsWaitedForUntilItsHolderLetsGo) {
    RefusingMutex refusing(kTestLock);
    ASSERT_TRUE(refusing.made());
    if (NotesLock probe(kTestLock, 0); probe.held()) {
        GTEST_SKIP() << "this system opens a mutex whose empty DACL grants nothing";
    }
    std::thread holder([&refusing] {
        Sleep(150);
        refusing.close();
    });
    BrowserEmulationClaim claim(L"keymapper.exe", self, keys);
    const Status acquired = claim.acquire();
    holder.join();
    ASSERT_TRUE(acquired.ok) << acquired.error;
    EXPECT_EQ(emulationValue(), dword(kBrowserEmulationMode));
    claim.release();
    expectMachineAsFound();
}

// The program's own setting, under the real key, for this test program's file name.
TEST(ProgramBrowserEmulation, WrittenForThisProgramUntilReleased) {
    constexpr wchar_t kName[] = L"km_win32_tests.exe";
    // A value of an earlier test build that kept no notes would count as the user's.
    if (!readValue(kBrowserEmulationOwnersKey, kName)) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, kName);
            RegCloseKey(key);
        }
    }
    const Status acquired = ensureBrowserEmulation();
    ASSERT_TRUE(acquired.ok) << acquired.error;
    if (!readValue(kBrowserEmulationOwnersKey, kName)) {
        GTEST_SKIP()
            << "the setting was taken earlier in this process, beside a value that had no notes";
    }
    EXPECT_EQ(readValue(kBrowserEmulationKey, kName), dword(kBrowserEmulationMode));
    releaseBrowserEmulation();
    EXPECT_EQ(readValue(kBrowserEmulationKey, kName), std::nullopt);
    EXPECT_EQ(readValue(kBrowserEmulationOwnersKey, kName), std::nullopt);
}

// Windows may end the process as soon as the window returns from WM_ENDSESSION: by then the
// setting is gone, without the message loop or the program's way out.
TEST(ProgramBrowserEmulation, GoneWhenTheWindowHasAnsweredTheEndOfTheSession) {
    constexpr wchar_t kName[] = L"km_win32_tests.exe";
    win32test::windowSystem();
    platform::WindowSpec spec;
    spec.name = "main";
    spec.outerSize = {200, 100};
    std::unique_ptr<Win32Window> window = Win32Window::create(spec, nullptr);
    ASSERT_NE(window, nullptr);
    bool sessionEnding = false;
    window->on("", platform::Event::SessionEnding, [&](std::int32_t) { sessionEnding = true; });
    const Status acquired = ensureBrowserEmulation();
    ASSERT_TRUE(acquired.ok) << acquired.error;
    if (!readValue(kBrowserEmulationOwnersKey, kName)) {
        GTEST_SKIP()
            << "the setting was taken earlier in this process, beside a value that had no notes";
    }
    ASSERT_EQ(readValue(kBrowserEmulationKey, kName), dword(kBrowserEmulationMode));

    SendMessageW(reinterpret_cast<HWND>(window->handle().value), WM_ENDSESSION, TRUE,
                 ENDSESSION_LOGOFF);
    EXPECT_TRUE(sessionEnding);
    EXPECT_EQ(readValue(kBrowserEmulationKey, kName), std::nullopt);
    EXPECT_EQ(readValue(kBrowserEmulationOwnersKey, kName), std::nullopt);
    window.reset();
    win32test::pumpWaiting();
}

}  // namespace
}  // namespace km::win32

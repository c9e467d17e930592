// The Windows file system's atomic replace of a settings file, under Wine as on Windows: the
// old file stays whole until the new one takes its name, and nothing is left beside it.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "platform/win32/Win32Text.h"
#include "platform/win32/services/Win32FileSystem.h"
#include "tests/win32/ScratchFolder.h"

namespace km::win32 {
namespace {

class FileReplaceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.created()); }

    std::wstring widePath() const { return folder_.pathOf(L"KeySetting.hh"); }
    std::string path() const { return toUtf8(widePath()); }
    std::set<std::wstring> entries() const { return folder_.names(); }

    HANDLE openOldFile(DWORD share) const {
        return CreateFileW(widePath().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    static std::string readFromStart(HANDLE file) {
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        char buffer[256];
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return "<read failed>";
        return std::string(buffer, got);
    }

    const win32test::ScratchFolder folder_{L"替换"};
    Win32FileSystem files;
};

const std::string kOld = "[UserSetting]\r\nkey1=74\r\n";
const std::string kNew = "[UserSetting]\r\nkey1=88\r\n";

TEST_F(FileReplaceTest, ReaderOfTheOldFileKeepsItsBytesWhileTheNameGetsTheNewOnes) {
    ASSERT_TRUE(files.replaceFile(path(), kOld).ok);
    HANDLE reader = openOldFile(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    const Status saved = files.replaceFile(path(), kNew);
    const std::string seenByReader = readFromStart(reader);
    CloseHandle(reader);

    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(seenByReader, kOld);
    EXPECT_EQ(files.readFile(path()), kNew);
    EXPECT_EQ(entries(), std::set<std::wstring>{L"KeySetting.hh"});
}

TEST_F(FileReplaceTest, ProgramHoldingTheFileWithoutSharingDeleteFailsTheSaveAndKeepsTheFile) {
    ASSERT_TRUE(files.replaceFile(path(), kOld).ok);
    HANDLE holder = openOldFile(FILE_SHARE_READ);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    const Status saved = files.replaceFile(path(), kNew);
    const std::string seenByHolder = readFromStart(holder);
    CloseHandle(holder);

    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(path()), std::string::npos) << saved.error;
    EXPECT_EQ(seenByHolder, kOld);
    EXPECT_EQ(files.readFile(path()), kOld);
    EXPECT_EQ(entries(), std::set<std::wstring>{L"KeySetting.hh"});
}

TEST_F(FileReplaceTest, HiddenFileStaysHidden) {
    ASSERT_TRUE(files.replaceFile(path(), kOld).ok);
    ASSERT_TRUE(SetFileAttributesW(widePath().c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_NE(GetFileAttributesW(widePath().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    const Status saved = files.replaceFile(path(), kNew);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_NE(GetFileAttributesW(widePath().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(files.readFile(path()), kNew);
    EXPECT_EQ(entries(), std::set<std::wstring>{L"KeySetting.hh"});
}

TEST_F(FileReplaceTest, NewFileIsCreatedWithNothingBesideIt) {
    const Status saved = files.replaceFile(path(), kNew);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(files.readFile(path()), kNew);
    EXPECT_EQ(entries(), std::set<std::wstring>{L"KeySetting.hh"});
}

// A save over a folder in the file's place fails and leaves the folder, with what it holds,
// where it was.
TEST_F(FileReplaceTest, FolderInTheFilesPlaceIsRefusedAndStaysWithItsContents) {
    for (const wchar_t* name : {L"KeySetting.hh", L"mykey.ini"}) {
        SCOPED_TRACE(toUtf8(name));
        const std::wstring folder = folder_.pathOf(name);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        const std::wstring inside = folder + L"\\keep.txt";
        HANDLE file = CreateFileW(inside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);

        const Status saved = files.replaceFile(toUtf8(folder), kNew);
        EXPECT_FALSE(saved.ok);
        EXPECT_NE(saved.error.find("这是一个文件夹"), std::string::npos) << saved.error;
        EXPECT_NE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_NE(GetFileAttributesW(inside.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(entries(), std::set<std::wstring>{name});

        DeleteFileW(inside.c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

// The id of a process that has ended; its handle stays open so that the id is not reused.
class EndedProcess {
  public:
    EndedProcess() {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring command = L"cmd.exe /c exit 0";
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                            nullptr, nullptr, &startup, &info_)) {
            return;
        }
        CloseHandle(info_.hThread);
        WaitForSingleObject(info_.hProcess, 10000);
    }
    ~EndedProcess() {
        if (info_.hProcess != nullptr) CloseHandle(info_.hProcess);
    }
    EndedProcess(const EndedProcess&) = delete;
    EndedProcess& operator=(const EndedProcess&) = delete;
    DWORD id() const { return info_.dwProcessId; }

  private:
    PROCESS_INFORMATION info_{};
};

void createFile(const std::wstring& path, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

TEST_F(FileReplaceTest, SaveRemovesWhatAKilledSaveLeftAndNothingThatOnlyLooksAlike) {
    const EndedProcess ended;
    ASSERT_NE(ended.id(), 0u) << "no process could be started";
    const std::wstring dead = std::to_wstring(ended.id());
    const std::wstring own = std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(files.replaceFile(path(), kOld).ok);
    const std::set<std::wstring> leftovers = {L"KeySetting.hh." + dead + L"-1.tmp",
                                              L"keysetting.HH." + dead + L"-27.tmp"};
    const std::set<std::wstring> kept = {
        L"KeySetting.hh." + own + L"-9.tmp",  // a save of this very process
        L"KeySetting.hh." + dead + L".tmp",       L"KeySetting.hh." + dead + L"-x.tmp",
        L"KeySetting.hh." + dead + L"-1.tmp.bak", L"KeySetting.hh.backup-1.tmp",
        L"KeySetting.hh-" + dead + L"-1.tmp",     L"mykey.ini." + dead + L"-1.tmp",
        L"KeySetting.hh." + dead + L"-1.txt",
    };
    for (const auto& name : leftovers) createFile(folder_.pathOf(name), kOld);
    for (const auto& name : kept) createFile(folder_.pathOf(name), "mine");

    const Status saved = files.replaceFile(path(), kNew);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(files.readFile(path()), kNew);
    std::set<std::wstring> expected = kept;
    expected.insert(L"KeySetting.hh");
    EXPECT_EQ(entries(), expected);
    for (const auto& name : kept) EXPECT_EQ(files.readFile(toUtf8(folder_.pathOf(name))), "mine");
}

// Without the settings file a leftover may hold its only copy (a save killed while the old file
// was moved aside): it stays.
TEST_F(FileReplaceTest, LeftoverStaysWhileTheSettingsFileIsMissing) {
    const EndedProcess ended;
    ASSERT_NE(ended.id(), 0u) << "no process could be started";
    const std::wstring leftover = L"KeySetting.hh." + std::to_wstring(ended.id()) + L"-1.tmp";
    createFile(folder_.pathOf(leftover), kOld);
    ASSERT_TRUE(files.replaceFile(path(), kNew).ok);
    EXPECT_EQ(entries(), (std::set<std::wstring>{L"KeySetting.hh", leftover}));
}

// At a program's start, without a save.
TEST_F(FileReplaceTest, LeftoversGoWithoutASave) {
    const EndedProcess ended;
    ASSERT_NE(ended.id(), 0u) << "no process could be started";
    ASSERT_TRUE(files.replaceFile(path(), kOld).ok);
    const std::wstring dead = std::to_wstring(ended.id());
    createFile(folder_.pathOf(L"KeySetting.hh." + dead + L"-4.tmp"), kNew);
    createFile(folder_.pathOf(L"KeySetting.hh." + dead + L".tmp"), "mine");
    files.removeLeftoversOf(path());
    EXPECT_EQ(entries(),
              (std::set<std::wstring>{L"KeySetting.hh", L"KeySetting.hh." + dead + L".tmp"}));
    EXPECT_EQ(files.readFile(path()), kOld);
}

TEST(SystemErrorText, IsChineseForEveryCode) {
    for (unsigned long code : std::initializer_list<unsigned long>{
             ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL, ERROR_PATH_NOT_FOUND,
             ERROR_TIMEOUT, 123456ul}) {
        const std::wstring text = toWide(systemErrorText(code));
        SCOPED_TRACE(code);
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x4E00; }));
        EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](wchar_t c) {
            return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        })) << systemErrorText(code);
    }
}

}  // namespace
}  // namespace km::win32

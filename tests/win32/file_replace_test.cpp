// The Windows file system's atomic replace of a settings file, under Wine as on Windows: the
// old file stays whole until the new one takes its name, and nothing is left beside it.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
}  // namespace km::win32

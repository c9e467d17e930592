#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/posix/PosixFileSystem.h"

namespace km::platform {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "km-posix-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(directory, ignored);
    }

    std::string pathOf(const std::string& name) const { return (directory / name).string(); }

    void createFile(const std::string& name, const std::string& bytes, mode_t mode) const {
        std::ofstream(pathOf(name), std::ios::binary) << bytes;
        ASSERT_EQ(::chmod(pathOf(name).c_str(), mode), 0);
    }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    static mode_t processUmask() {
        mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }

    fs::path directory;
    PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, ReplacesContentWithoutLeavingATemporaryFile) {
    createFile("KeySetting.hh", "old", 0640);
    const std::string bytes("[S]\r\nk=\0\xFF\n", 11);
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), bytes);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), bytes);
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
    EXPECT_EQ(modeOf(pathOf("KeySetting.hh")), 0640u);
}

TEST_F(PosixFileSystemTest, CreatesAMissingFileWithTheUsualMode) {
    Status saved = files.replaceFile(pathOf("mykey.ini"), "[延迟]\r\n");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(files.readFile(pathOf("mykey.ini")), "[延迟]\r\n");
    EXPECT_EQ(modeOf(pathOf("mykey.ini")), 0644u & ~processUmask());
    EXPECT_EQ(entries(), std::set<std::string>{"mykey.ini"});
}

TEST_F(PosixFileSystemTest, ReadOnlyFileIsRespectedEvenForRoot) {
    createFile("KeySetting.hh", "keep me", 0444);
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), "new");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(pathOf("KeySetting.hh")), std::string::npos) << saved.error;
    EXPECT_NE(saved.error.find("只读"), std::string::npos) << saved.error;
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "keep me");
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
}

TEST_F(PosixFileSystemTest, MissingDirectoryFails) {
    std::string path = pathOf("absent/KeySetting.hh");
    Status saved = files.replaceFile(path, "x");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(path), std::string::npos) << saved.error;
    EXPECT_TRUE(entries().empty());
}

TEST_F(PosixFileSystemTest, PathThatIsADirectoryFails) {
    fs::create_directory(directory / "KeySetting.hh");
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), "x");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(pathOf("KeySetting.hh")), std::string::npos) << saved.error;
    EXPECT_TRUE(fs::is_directory(directory / "KeySetting.hh"));
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
}

TEST_F(PosixFileSystemTest, UnwritableDirectoryFailsAndKeepsTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any directory";
    createFile("KeySetting.hh", "keep me", 0644);
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), "new");
    fs::permissions(directory, fs::perms::owner_all);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "keep me");
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
}

TEST_F(PosixFileSystemTest, ReadsOnlyRegularFiles) {
    createFile("a.ini", std::string("x\0y", 3), 0644);
    fs::create_directory(directory / "sub");
    EXPECT_EQ(files.readFile(pathOf("a.ini")), std::string("x\0y", 3));
    EXPECT_EQ(files.readFile(pathOf("missing.ini")), std::nullopt);
    EXPECT_EQ(files.readFile(pathOf("sub")), std::nullopt);
    EXPECT_TRUE(files.fileExists(pathOf("a.ini")));
    EXPECT_FALSE(files.fileExists(pathOf("missing.ini")));
    EXPECT_FALSE(files.fileExists(pathOf("sub")));
}

TEST_F(PosixFileSystemTest, ProgramDirectoryHoldsThisTest) {
    std::string programDirectory = files.programDirectory();
    EXPECT_EQ(files.pathSeparator(), '/');
    ASSERT_FALSE(programDirectory.empty());
    EXPECT_EQ(programDirectory.front(), '/');
    EXPECT_NE(programDirectory.back(), '/');
    EXPECT_TRUE(files.fileExists(programDirectory + "/ini_posix_test"));
}

}  // namespace
}  // namespace km::platform

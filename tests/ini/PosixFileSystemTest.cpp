#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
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

// What makes the replace atomic, for every user: a reader that opened the old file before the
// save still reads the old bytes after it, and no temporary file is left.
TEST_F(PosixFileSystemTest, ReaderOfTheOldFileKeepsItsBytesWhileTheNameGetsTheNewOnes) {
    createFile("KeySetting.hh", "[UserSetting]\r\nkey1=74\r\n", 0644);
    int reader = ::open(pathOf("KeySetting.hh").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), "[UserSetting]\r\nkey1=88\r\n");
    char old[64] = {};
    ssize_t got = ::pread(reader, old, sizeof old, 0);
    ::close(reader);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(std::string(old, got > 0 ? static_cast<std::size_t>(got) : 0),
              "[UserSetting]\r\nkey1=74\r\n");
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "[UserSetting]\r\nkey1=88\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
}

// A disk that fills up in the middle of the save, made for every user (root included) by a
// file-size limit: the old file stays whole and the half-written one is gone.
TEST_F(PosixFileSystemTest, WriteCutShortKeepsTheOldFileWhole) {
    createFile("KeySetting.hh", "keep me", 0644);
    const std::string bytes(256 * 1024, 'x');
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = 4096;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), bytes);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(pathOf("KeySetting.hh")), std::string::npos) << saved.error;
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "keep me");
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
}

// A save killed halfway (here by the signal of a file-size limit, in a child process) leaves its
// temporary file; the next save removes it.
TEST_F(PosixFileSystemTest, NextSaveRemovesWhatAKilledSaveLeft) {
    createFile("KeySetting.hh", "keep me", 0644);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limited {
            4096, 4096
        };
        ::setrlimit(RLIMIT_FSIZE, &limited);
        std::signal(SIGXFSZ, SIG_DFL);
        PosixFileSystem(files).replaceFile(pathOf("KeySetting.hh"), std::string(65536, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut off";
    ASSERT_EQ(entries().size(), 2u) << "the killed save left nothing";
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "keep me");

    ASSERT_TRUE(files.replaceFile(pathOf("KeySetting.hh"), "new").ok);
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "new");
}

// The id of a process that has ended (its parent has reaped it).
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(PosixFileSystemTest, SaveRemovesOnlyLeftoversOfItsOwnExactName) {
    const std::string dead = std::to_string(endedProcess());
    const std::string own = std::to_string(::getpid());
    createFile("KeySetting.hh", "old", 0644);
    const std::string leftover = ".KeySetting.hh.keymapper-save-" + dead + "-Ab3xYz";
    createFile(leftover, "half", 0600);
    const std::set<std::string> kept = {
        ".KeySetting.hh.keymapper-save-" + own + "-Ab3xYz",  // a save of this very process
        ".KeySetting.hh.keymapper-save-" + dead + "-Ab3xY",
        ".KeySetting.hh.keymapper-save-" + dead + "-Ab3xYz.bak",
        ".KeySetting.hh.keymapper-save--Ab3xYz",
        ".KeySetting.hh.Ab3xYz",
        "KeySetting.hh.keymapper-save-" + dead + "-Ab3xYz",
        ".mykey.ini.keymapper-save-" + dead + "-Ab3xYz",
    };
    for (const std::string& name : kept) createFile(name, "mine", 0644);
    const std::string folderLookalike = ".KeySetting.hh.keymapper-save-" + dead + "-Folder";
    ASSERT_EQ(::mkdir(pathOf(folderLookalike).c_str(), 0755), 0);
    const std::string linkLookalike = ".KeySetting.hh.keymapper-save-" + dead + "-Linked";
    ASSERT_EQ(::symlink("KeySetting.hh", pathOf(linkLookalike).c_str()), 0);

    ASSERT_TRUE(files.replaceFile(pathOf("KeySetting.hh"), "new").ok);
    std::set<std::string> expected = kept;
    expected.insert({"KeySetting.hh", folderLookalike, linkLookalike});
    EXPECT_EQ(entries(), expected);
    for (const std::string& name : kept) EXPECT_EQ(files.readFile(pathOf(name)), "mine") << name;
}

// At a program's start, without a save: the same leftovers go, through a link to the file too.
TEST_F(PosixFileSystemTest, LeftoversGoWithoutASave) {
    const std::string dead = std::to_string(endedProcess());
    createFile("KeySetting.hh", "old", 0644);
    ASSERT_EQ(::symlink("KeySetting.hh", pathOf("link.hh").c_str()), 0);
    createFile(".KeySetting.hh.keymapper-save-" + dead + "-Ab3xYz", "half", 0600);
    createFile(".KeySetting.hh.keymapper-save-" + dead + "-Ab3xY", "mine", 0644);
    files.removeLeftoversOf(pathOf("link.hh"));
    EXPECT_EQ(entries(),
              (std::set<std::string>{"KeySetting.hh", "link.hh",
                                     ".KeySetting.hh.keymapper-save-" + dead + "-Ab3xY"}));
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "old");
}

TEST_F(PosixFileSystemTest, SaveThroughSymbolicLinksReplacesTheFileTheyShare) {
    fs::create_directory(directory / "shared");
    createFile("shared/KeySetting.hh", "old", 0600);
    fs::create_symlink("shared/KeySetting.hh", directory / "link");
    fs::create_symlink(directory / "link", directory / "KeySetting.hh");  // a chain, absolute
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), "new");
    ASSERT_TRUE(saved.ok) << saved.error;

    EXPECT_TRUE(fs::is_symlink(directory / "KeySetting.hh"));
    EXPECT_TRUE(fs::is_symlink(directory / "link"));
    EXPECT_EQ(fs::read_symlink(directory / "link"), "shared/KeySetting.hh");
    EXPECT_EQ(files.readFile(pathOf("shared/KeySetting.hh")), "new");
    EXPECT_EQ(files.readFile(pathOf("KeySetting.hh")), "new");
    EXPECT_EQ(modeOf(pathOf("shared/KeySetting.hh")), 0600u);
    EXPECT_EQ(entries(), (std::set<std::string>{"KeySetting.hh", "link", "shared"}));
    std::set<std::string> shared;
    for (const auto& entry : fs::directory_iterator(directory / "shared")) {
        shared.insert(entry.path().filename().string());
    }
    EXPECT_EQ(shared, std::set<std::string>{"KeySetting.hh"});
}

TEST_F(PosixFileSystemTest, SaveThroughALinkToAMissingFileCreatesTheFile) {
    fs::create_symlink("target.ini", directory / "mykey.ini");
    Status saved = files.replaceFile(pathOf("mykey.ini"), "[延迟]\r\n");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(fs::is_symlink(directory / "mykey.ini"));
    EXPECT_EQ(files.readFile(pathOf("target.ini")), "[延迟]\r\n");
}

TEST_F(PosixFileSystemTest, LinkThatLeadsToItselfFails) {
    fs::create_symlink("KeySetting.hh", directory / "KeySetting.hh");
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), "x");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(pathOf("KeySetting.hh")), std::string::npos) << saved.error;
    EXPECT_TRUE(fs::is_symlink(directory / "KeySetting.hh"));
    EXPECT_EQ(entries(), std::set<std::string>{"KeySetting.hh"});
}

TEST_F(PosixFileSystemTest, RootSavingAnotherUsersFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may keep another user's ownership";
    createFile("KeySetting.hh", "old", 0640);
    ASSERT_EQ(::chown(pathOf("KeySetting.hh").c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(pathOf("KeySetting.hh").c_str(), 02640), 0);
    Status saved = files.replaceFile(pathOf("KeySetting.hh"), "new");
    ASSERT_TRUE(saved.ok) << saved.error;
    struct stat info {};
    ASSERT_EQ(::stat(pathOf("KeySetting.hh").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 02640u);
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

TEST_F(PosixFileSystemTest, FailedReadSaysWhy) {
    ASSERT_EQ(::mkdir(pathOf("folder").c_str(), 0755), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {pathOf("missing.ini"), "文件不存在"},
        {pathOf("folder"), "这是一个目录"},
        {pathOf("missing-folder/KeySetting.hh"), "文件不存在"},
    };
    for (const Case& c : cases) {
        std::string whyNot;
        EXPECT_EQ(files.read(c.path, whyNot), std::nullopt) << c.path;
        EXPECT_EQ(whyNot, c.reason) << c.path;
    }
}

// Every reason a message box shows is Chinese: no error number falls through to the system's
// English text.
TEST(FileErrorText, IsChineseForEveryErrorNumber) {
    for (int error = 1; error < 140; ++error) {
        const std::string text = describeFileError(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_EQ(std::count_if(text.begin(), text.end(),
                                [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }),
                  0)
            << error << ": " << text;
    }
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

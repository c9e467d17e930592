// Where the Linux programs keep KeySetting.hh and mykey.ini, on the real file system: beside a
// copy the user may write to, in the configuration folder for an installed one, with the same
// bytes either way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/BindingSlots.h"
#include "enhancement/EnhancementSettings.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/SettingsFolder.h"
#include "tests/support/FilesInFolder.h"

namespace km::platform {
namespace {

namespace fs = std::filesystem;

// The real file system with the program's folder where the test puts it.
using ProgramIn = testsupport::FilesInFolder<PosixFileSystem>;

class SettingsFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/km-settings-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "bin");
    }
    void TearDown() override {
        ::chmod((root / "bin").c_str(), 0755);
        fs::remove_all(root);
    }
    // Saves both files as the windows do and returns the folder they went to.
    std::string saveBoth(SettingsFolder& folder) {
        IniFileStore ini(folder, codec);
        engine::Bindings bindings{};
        bindings[0] = 0x4A;
        bindings[25] = 0x79;
        EXPECT_TRUE(engine::saveBindings(folder, ini, bindings).ok);
        EXPECT_TRUE(enhancement::saveEnhancementSettings(
                        folder, ini, enhancement::EnhancementSettings::initial())
                        .ok);
        return folder.programDirectory();
    }
    std::string bytesOf(const fs::path& path) {
        return PosixFileSystem().readFile(path.string()).value_or("<missing>");
    }

    fs::path root;
    IconvGbkCodec codec;
};

TEST_F(SettingsFolderTest, CopyInAWritableFolderKeepsItsSettingsBesideItself) {
    ProgramIn program((root / "bin").string());
    SettingsFolder folder(program, {(root / "config").string(), (root / "home").string()});

    EXPECT_EQ(saveBoth(folder), (root / "bin").string());
    EXPECT_TRUE(fs::exists(root / "bin" / "KeySetting.hh"));
    EXPECT_TRUE(fs::exists(root / "bin" / "mykey.ini"));
    EXPECT_FALSE(fs::exists(root / "config"));
}

TEST_F(SettingsFolderTest, InstalledCopyKeepsTheSameBytesInTheConfigurationFolder) {
    ProgramIn portable((root / "bin").string());
    SettingsFolder besideProgram(portable, {});
    saveBoth(besideProgram);
    const std::string keys = bytesOf(root / "bin" / "KeySetting.hh");
    const std::string macros = bytesOf(root / "bin" / "mykey.ini");
    fs::remove(root / "bin" / "KeySetting.hh");
    fs::remove(root / "bin" / "mykey.ini");

    fs::create_directories(root / "share" / "keymapper");
    SettingsFolder installed(portable, {(root / "config").string(), (root / "home").string()});
    EXPECT_EQ(saveBoth(installed), (root / "config" / "keymapper").string());

    EXPECT_EQ(bytesOf(root / "config" / "keymapper" / "KeySetting.hh"), keys);
    EXPECT_EQ(bytesOf(root / "config" / "keymapper" / "mykey.ini"), macros);
    EXPECT_NE(macros.find("[\xD1\xD3\xB3\xD9]\r\n"), std::string::npos) << "[延迟] in GBK";
    EXPECT_NE(keys.find("[UserSetting]\r\nkey1=74\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "bin" / "KeySetting.hh"));
    // Read back from where they went, as remap mode does at its start.
    IniFileStore ini(installed, codec);
    EXPECT_EQ(engine::readBinding(installed, ini, 26), 0x79);
}

// Root may write into /usr/bin, but what a packaged program left there would outlive its
// removal: only programDirectory() is asked, so that a fault writes nothing there.
TEST_F(SettingsFolderTest, ProgramInTheSystemTreeUsesTheConfigurationFolderEvenForRoot) {
    fs::create_symlink("/usr/bin", root / "linked-bin");
    fs::create_symlink("/usr", root / "linked-usr");
    const std::string expected = (root / "config" / "keymapper").string();
    const std::string folders[] = {"/usr/bin", "/usr/lib", "/usr/bin/",
                                   (root / "linked-bin").string(),
                                   (root / "linked-usr" / "bin").string()};
    for (const std::string& own : folders) {
        ProgramIn program(own);
        SettingsFolder folder(program, {(root / "config").string(), (root / "home").string()});
        EXPECT_EQ(folder.programDirectory(), expected) << own;
    }
    // A copy in a folder that only looks like the tree keeps its settings beside itself.
    fs::create_directories(root / "usr" / "bin");
    ProgramIn lookalike((root / "usr" / "bin").string());
    SettingsFolder portable(lookalike, {(root / "config").string(), (root / "home").string()});
    EXPECT_EQ(portable.programDirectory(), (root / "usr" / "bin").string());
}

// The layout an install makes says "installed", not whether the folder may be written: a copy
// in a read-only folder of its own still reads the settings beside it.
TEST_F(SettingsFolderTest, InstallLayoutDecidesWhereTheSettingsAre) {
    struct Case {
        const char* programFolder;
        const char* made;  // folders made first, under the test's root
        bool readOnly;
        bool installed;
    };
    const Case cases[] = {
        {"bin", "share/keymapper", false, true},
        {"bin", "share/keymapper", true, true},
        {"bin", "", true, false},
        {"bin", "share/other", false, false},
        {"keymapper", "share/keymapper", false, false},
        {"prefix/bin", "prefix/share/keymapper", false, true},
        {"prefix/bin", "share/keymapper", false, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "p");
        fs::create_directories(root / "p" / c.programFolder);
        if (*c.made != '\0') fs::create_directories(root / "p" / c.made);
        const fs::path own = root / "p" / c.programFolder;
        if (c.readOnly) ::chmod(own.c_str(), 0555);
        ProgramIn program(own.string());
        SettingsFolder folder(program, {(root / "config").string(), (root / "home").string()});
        const std::string expected =
            c.installed ? (root / "config" / "keymapper").string() : own.string();
        EXPECT_EQ(folder.programDirectory(), expected) << c.programFolder << " beside " << c.made;
        EXPECT_EQ(SettingsFolder::isInstalledLayout(own.string()), c.installed) << own;
        ::chmod(own.c_str(), 0755);
    }
}

// A copy that finds settings files beside itself uses them, whatever its layout and whether or
// not its folder may be written; a save that cannot go there fails and goes nowhere else.
TEST_F(SettingsFolderTest, SettingsFilesBesideTheProgramAreReadAndSavedThere) {
    fs::create_directories(root / "share" / "keymapper");  // an install prefix's layout
    const std::string own = (root / "bin").string();
    std::ofstream(root / "bin" / "KeySetting.hh") << "[UserSetting]\r\nkey1=74\r\n";
    ProgramIn program(own);
    SettingsFolder folder(program, {(root / "config").string(), (root / "home").string()});
    IniFileStore ini(folder, codec);
    EXPECT_EQ(folder.programDirectory(), own);
    EXPECT_EQ(engine::readBinding(folder, ini, 1), 0x4A);

    // Read-only for every user, root included: the file has no write bit, the folder none.
    ::chmod((root / "bin" / "KeySetting.hh").c_str(), 0444);
    ::chmod(own.c_str(), 0555);
    EXPECT_EQ(folder.programDirectory(), own);
    EXPECT_EQ(engine::loadBindings(folder, ini)[0], 0x4A);
    engine::Bindings changed{};
    changed[0] = 0x4B;
    const Status saved = engine::saveBindings(folder, ini, changed);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(own + "/KeySetting.hh"), std::string::npos) << saved.error;
    EXPECT_EQ(engine::readBinding(folder, ini, 1), 0x4A);
    EXPECT_FALSE(fs::exists(root / "config"));
    EXPECT_FALSE(fs::exists(root / "home"));
}

// A configuration folder that cannot be made says why, not that some folder is missing.
TEST_F(SettingsFolderTest, FolderThatCannotBeMadeIsReportedWithItsReason) {
    fs::create_directories(root / "share" / "keymapper");
    std::ofstream(root / "config") << "a file where the folder would go";
    ProgramIn program((root / "bin").string());
    SettingsFolder folder(program, {(root / "config").string(), (root / "home").string()});
    IniFileStore ini(folder, codec);
    const Status saved = engine::saveBindings(folder, ini, engine::Bindings{});
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("无法创建目录 " + (root / "config" / "keymapper").string()),
              std::string::npos)
        << saved.error;
    EXPECT_NE(saved.error.find("路径中有一部分不是目录"), std::string::npos) << saved.error;
    EXPECT_EQ(saved.error.find("目录不存在"), std::string::npos) << saved.error;
}

TEST_F(SettingsFolderTest, ConfigurationFolderFollowsXdgThenHome) {
    fs::create_directories(root / "share" / "keymapper");
    ProgramIn program((root / "bin").string());
    struct Case {
        SettingsFolder::Environment environment;
        std::string expected;
    };
    const std::string home = (root / "home").string();
    const Case cases[] = {
        {{(root / "xdg").string(), home}, (root / "xdg" / "keymapper").string()},
        {{(root / "xdg/").string(), home}, (root / "xdg" / "keymapper").string()},
        {{std::nullopt, home}, home + "/.config/keymapper"},
        {{"relative/config", home}, home + "/.config/keymapper"},
        {{"", home}, home + "/.config/keymapper"},
    };
    for (const Case& c : cases) {
        SettingsFolder folder(program, c.environment);
        EXPECT_EQ(folder.programDirectory(), c.expected)
            << c.environment.xdgConfigHome.value_or("unset");
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
    }
}

}  // namespace
}  // namespace km::platform

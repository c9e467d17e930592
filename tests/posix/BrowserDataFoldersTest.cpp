// Where the browser engine of a Linux program keeps its storage: beside a copy in a folder of
// its own, under keymapper/ of the user's data and cache folders for an installed one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/posix/BrowserDataFolders.h"

namespace km::platform {
namespace {

namespace fs = std::filesystem;

class BrowserDataFoldersTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/km-browser-data-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "portable");
        fs::create_directories(root / "prefix" / "bin");
        fs::create_directories(root / "prefix" / "share" / "keymapper");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(BrowserDataFoldersTest, PortableCopyKeepsItInOneFolderBesideItself) {
    const std::string own = (root / "portable").string();
    const std::string home = (root / "home").string();
    for (const std::string& folder : {own, own + "/"}) {
        const auto folders =
            BrowserDataFolders::of(folder, "keymapper-classic", {std::nullopt, std::nullopt, home});
        ASSERT_TRUE(folders.has_value()) << folder;
        EXPECT_EQ(folders->data, own + "/browser-data/keymapper-classic/data");
        EXPECT_EQ(folders->cache, own + "/browser-data/keymapper-classic/cache");
    }
}

TEST_F(BrowserDataFoldersTest, InstalledCopyKeepsItUnderKeymapperOfTheUsersFolders) {
    const std::string own = (root / "prefix" / "bin").string();
    const std::string home = (root / "home").string();
    const std::string xdg = (root / "xdg").string();
    struct Case {
        BrowserDataFolders::Environment environment;
        std::string data;
        std::string cache;
    };
    const Case cases[] = {
        {{std::nullopt, std::nullopt, home},
         home + "/.local/share/keymapper/keymapper",
         home + "/.cache/keymapper/keymapper"},
        {{xdg + "/data/", xdg + "/cache", home},
         xdg + "/data/keymapper/keymapper",
         xdg + "/cache/keymapper/keymapper"},
        // Relative and empty values are ignored, as the base directory rules say.
        {{"data", "", home + "/"},
         home + "/.local/share/keymapper/keymapper",
         home + "/.cache/keymapper/keymapper"},
    };
    for (const Case& c : cases) {
        const auto folders = BrowserDataFolders::of(own, "keymapper", c.environment);
        ASSERT_TRUE(folders.has_value()) << c.data;
        EXPECT_EQ(folders->data, c.data);
        EXPECT_EQ(folders->cache, c.cache);
    }
    // With no home and no absolute folders there is nowhere of the user's to keep it.
    EXPECT_FALSE(BrowserDataFolders::of(own, "keymapper", {"data", std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace km::platform

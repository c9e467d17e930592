#include <algorithm>

#include "ClassicFixture.h"
#include "classic/ClassicAddresses.h"
#include "classic/ClassicMainWindow.h"

namespace km::classic::test {
namespace {

using ::testing::ElementsAre;

class ClassicFirstRun : public ClassicFixture {};

TEST_F(ClassicFirstRun, WithoutSettingsFilePromptsThenOpensKeySettingsModally) {
    std::vector<std::string> seen;
    fake.desktop.setMessageHandler(
        [&](const fake::ShownMessage& message) { seen.push_back("message " + message.title); });
    fake.windows.setModalHandler([&](fake::FakeWindow& window) {
        seen.push_back("modal " + window.spec().name);
        EXPECT_TRUE(window.wasModal());
        EXPECT_EQ(window.owner(), fake.windows.find(kClassicMainWindowName));
    });

    launch();

    EXPECT_THAT(seen, ElementsAre("message 首次运行", "modal " + keySettingsName()));
    ASSERT_EQ(fake.desktop.messages().size(), 1u);
    EXPECT_EQ(
        fake.desktop.messages()[0],
        (fake::ShownMessage{"你还没有设置自定义按键，现在为你打开按键设置", "首次运行", false}));
    EXPECT_EQ(fake.windows.find(keySettingsName()), nullptr) << "closed when start-up ends";
}

class ClassicFirstRunWithFile : public ClassicFixture,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(ClassicFirstRunWithFile, AnExistingSettingsFileMeansNoPromptAndNoKeySettingsWindow) {
    givenSettingsFile(GetParam());
    launch();
    EXPECT_TRUE(fake.desktop.messages().empty());
    EXPECT_FALSE(keySettingsWasCreated());
}

INSTANTIATE_TEST_SUITE_P(Contents, ClassicFirstRunWithFile,
                         ::testing::Values("", "[UserSetting]\r\nkey1=74\r\n", "not an ini file"));

TEST_F(ClassicFirstRun, PromptComesBackAtEveryStartUntilTheFileExists) {
    launch();
    app.reset();
    launch();
    EXPECT_EQ(fake.desktop.messages().size(), 2u);
}

TEST_F(ClassicFirstRun, SavingInTheFirstRunWindowWritesTheFileSoTheNextStartHasNoPrompt) {
    fake.windows.setModalHandler([](fake::FakeWindow& window) {
        window.userSetsHotkey("key1", 0x4A);
        EXPECT_TRUE(window.click("按钮1"));
    });
    launch();
    ASSERT_TRUE(fake.files.fileExists(settingsPath()));
    EXPECT_EQ(engine::readBinding(fake.files, fake.ini, 1), 0x4A);
    const auto promptsSoFar = std::count_if(
        fake.desktop.messages().begin(), fake.desktop.messages().end(),
        [](const fake::ShownMessage& message) { return message.title == kFirstRunTitle; });
    EXPECT_EQ(promptsSoFar, 1);

    app.reset();
    const auto messagesBefore = fake.desktop.messages().size();
    const auto windowsBefore = fake.windows.createdNames().size();
    launch();
    EXPECT_EQ(fake.desktop.messages().size(), messagesBefore);
    EXPECT_EQ(fake.windows.createdNames().size(), windowsBefore + 1) << "only the main window";
}

TEST_F(ClassicFirstRun, ClosingTheFirstRunWindowWithoutSavingLeavesNoFile) {
    launch();  // the fake user closes the modal window at once
    EXPECT_FALSE(fake.files.fileExists(settingsPath()));
    EXPECT_FALSE(main->isDestroyed());
    EXPECT_TRUE(main->isVisible());
}

class ClassicStartUpOrder : public ClassicFixture {
  protected:
    std::size_t themedLooksAtMainCreation = 0;

    std::vector<std::string> launchRecorded() {
        fake.windows.setCreateObserver([this](const platform::WindowSpec& spec) {
            if (spec.name == kClassicMainWindowName) {
                themedLooksAtMainCreation = fake.desktop.themedLooks().size();
            }
        });
        launch();
        return fake.windows.journal();
    }
};

TEST_F(ClassicStartUpOrder, OpacityFromTheSliderIsSetBeforeTheWindowIsFirstShown) {
    givenSettingsFile();
    const std::string name = kClassicMainWindowName;
    EXPECT_THAT(launchRecorded(),
                ElementsAre(name + " create", name + " opacity 225", name + " show"));
    EXPECT_THAT(main->opacityWrites(), ElementsAre(225));
    EXPECT_EQ(main->opacity(), 225);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(ClassicStartUpOrder, ThemedLookOneComesFirstAndTheFirstRunWindowAfterTheMainWindowShows) {
    const std::string name = kClassicMainWindowName;
    EXPECT_THAT(launchRecorded(),
                ElementsAre(name + " create", name + " opacity 225", name + " show",
                            keySettingsName() + " create", keySettingsName() + " modal",
                            keySettingsName() + " destroy"));
    EXPECT_THAT(fake.desktop.themedLooks(), ElementsAre(1));
    EXPECT_EQ(themedLooksAtMainCreation, 1u);
}

class ClassicStartUp : public ClassicFixture {};

TEST_F(ClassicStartUp, NothingElseHappensAtStart) {
    givenBindings(distinctBindings());
    launch();
    EXPECT_EQ(main->caption(), "Vantorel V2.00Beat2版");
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u) << "remap mode never starts by itself";
    EXPECT_TRUE(main->isEnabled("启动改键"));
    EXPECT_FALSE(main->isEnabled("停止改键"));
    EXPECT_EQ(main->browserAddress(kGamePane), kOfficialGameSite);
    EXPECT_EQ(main->browserAddress(kTickerPane), kTickerPage);
    EXPECT_EQ(main->browserAddress(kAdvertPane), kAdvertPage);
    EXPECT_EQ(main->bounds(kGamePane), (platform::Rect{0, -10, 1024, 560})) << "nothing is moved";
    EXPECT_TRUE(fake.desktop.openedAddresses().empty());
    EXPECT_FALSE(fake.windows.quitRequested());
}

TEST_F(ClassicStartUp, ProgramRunsTheMessageLoopAndEndsWithTheWindowGone) {
    givenSettingsFile();
    EXPECT_EQ(runKeymapperClassic(fake.platform), 0);
    EXPECT_EQ(fake.windows.createdNames(), std::vector<std::string>{kClassicMainWindowName});
    EXPECT_EQ(fake.windows.find(kClassicMainWindowName), nullptr);
    EXPECT_TRUE(fake.windows.quitRequested());
}

TEST_F(ClassicFirstRun, StartTidiesWhatKilledSavesLeftBesideTheSettingsFile) {
    launch();
    EXPECT_EQ(fake.files.tidiedPaths(),
              (std::set<std::string, std::less<>>{"/prog/KeySetting.hh"}));
}

}  // namespace
}  // namespace km::classic::test

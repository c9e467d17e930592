#include <functional>

#include "ClassicFixture.h"
#include "classic/ClassicAddresses.h"

namespace km::classic::test {
namespace {

using ::testing::ElementsAre;

struct ExitCase {
    const char* label;
    std::function<void(ClassicFixture&, fake::FakeWindow&)> leave;
    friend void PrintTo(const ExitCase& row, std::ostream* out) { *out << row.label; }
};

class ClassicExit : public ClassicFixture, public ::testing::WithParamInterface<ExitCase> {
  public:
    void destroyProgram() { app.reset(); }
};

TEST_P(ClassicExit, ReleasesTheHotkeysOpensTheMakersSiteOnceAndEndsTheLoop) {
    givenBindings(distinctBindings());
    launch();
    main->chooseMenu("启动");
    ASSERT_EQ(fake.input.activeRegistrationCount(), 14u);

    GetParam().leave(*this, *main);

    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    for (int slot : engine::kTriggerSlots)
        EXPECT_TRUE(fake.input.takeByOtherProgram(0x40 + slot)) << "key" << slot << " is free";
    EXPECT_THAT(fake.desktop.openedAddresses(), ElementsAre(kMakerSite));
    EXPECT_TRUE(fake.windows.quitRequested());
    EXPECT_EQ(fake.windows.find(kClassicMainWindowName), nullptr);
}

TEST_P(ClassicExit, StepsStillToComeAreCancelledBeforeTheWindowGoes) {
    givenBindings(distinctBindings());
    launch();
    main->chooseMenu("启动");
    fake.input.setFocus("game");
    fake.input.pressPhysicalKey('C');  // key3, the jump kick: X, then C at 50 and 350 ms
    fake.scheduler.advanceBy(std::chrono::milliseconds{5});

    GetParam().leave(*this, *main);
    fake.scheduler.runAll();

    std::vector<HotkeyValue> downs;
    for (const fake::KeyEvent& e : fake.input.receivedBy("game"))
        if (e.down) downs.push_back(e.key);
    EXPECT_EQ(downs, std::vector<HotkeyValue>{'X'});
    EXPECT_TRUE(fake.input.keysHeld().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ClassicExit,
    ::testing::Values(
        ExitCase{"ExitMenu",
                 [](ClassicFixture&, fake::FakeWindow& w) { w.chooseMenu("退出(Alt+F4)"); }},
        ExitCase{"CloseBoxOrAltF4", [](ClassicFixture&, fake::FakeWindow& w) { w.closeBox(); }},
        ExitCase{"ProgramTornDown",
                 [](ClassicFixture& f, fake::FakeWindow&) {
                     static_cast<ClassicExit&>(f).destroyProgram();
                 }}),
    [](const auto& row) { return std::string(row.param.label); });

class ClassicExitCaption : public ClassicFixture {};

TEST_F(ClassicExitCaption, ReleaseShowsTheOffCaptionButLeavesTheButtonsAlone) {
    givenBindings(distinctBindings());
    launch();
    main->chooseMenu("启动");
    std::vector<std::string> logBefore = main->log();
    main->closeBox();
    // The window is gone; what it showed last is in its log.
    const std::vector<std::string> log = main->log();
    std::vector<std::string> added(log.begin() + static_cast<std::ptrdiff_t>(logBefore.size()),
                                   log.end());
    std::vector<std::string> captions;
    for (const auto& entry : added) {
        if (entry.starts_with("caption ")) captions.push_back(entry.substr(8));
    }
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), "已经取消改键    Vantorel V2.00Beat2版");
    for (const auto& entry : added) {
        EXPECT_EQ(entry.find("able "), std::string::npos) << entry;
    }
}

class ClassicSessionEnd : public ClassicFixture {};

TEST_F(ClassicSessionEnd, ReleasesTheHotkeysAndOpensNoBrowserNowOrWhenTheWindowGoes) {
    givenBindings(distinctBindings());
    launch();
    main->chooseMenu("启动");

    main->fire("", platform::Event::SessionEnding);
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_TRUE(fake.desktop.openedAddresses().empty());
    ASSERT_TRUE(fake.input.takeByOtherProgram(0x40 + engine::kTriggerSlots[0]));

    main->destroy();
    EXPECT_TRUE(fake.desktop.openedAddresses().empty());
    EXPECT_EQ(fake.input.activeRegistrationCount(), 0u);
    EXPECT_FALSE(fake.input.isRegistered(0x40 + engine::kTriggerSlots[0]))
        << "the key another program took meanwhile stays theirs";
    EXPECT_TRUE(fake.windows.quitRequested());
}

TEST_F(ClassicSessionEnd, WithoutASessionEndTheWindowsEndStillOpensTheSite) {
    launchWithSettings();
    main->destroy();
    EXPECT_THAT(fake.desktop.openedAddresses(), ElementsAre(kMakerSite));
}

}  // namespace
}  // namespace km::classic::test

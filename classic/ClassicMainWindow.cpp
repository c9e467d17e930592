#include "classic/ClassicMainWindow.h"

#include "chrome/WindowChrome.h"
#include "classic/ClassicAddresses.h"
#include "classic/ClassicHelpText.h"
#include "classic/ClassicMainWindowTable.h"
#include "engine/BindingSlots.h"

namespace km::classic {

using platform::Event;

namespace {
const chrome::Edition kClassicEdition{kClassicCaption, false};
}

ClassicMainWindow::ClassicMainWindow(platform::Platform& platform)
    : platform_(platform),
      window_(platform.windows.create(classicMainWindowSpec(), nullptr)),
      pauseFlag_(std::make_shared<engine::PauseFlag>()),
      onlyInOurWindowsFlag_(std::make_shared<engine::PauseFlag>()),
      timeline_(platform, window_.get()),
      remap_({platform.input, platform.files, platform.ini, pauseFlag_, onlyInOurWindowsFlag_,
              timeline_.planListener()},
             *window_, kClassicEdition),
      typingPause_({platform.files, platform.ini, platform.desktop}, *window_, kGamePane,
                   pauseFlag_, [this](bool paused) { remap_.showTypingPause(paused); }),
      onlyInGameWindow_({platform.files, platform.ini, platform.desktop}, *window_,
                        onlyInOurWindowsFlag_,
                        [this](bool inBackground) { remap_.showInBackground(inBackground); }),
      keySettings_(platform, window_.get()) {
    bindHandlers();
}

ClassicMainWindow::~ClassicMainWindow() {
    if (!window_->isDestroyed()) window_->destroy();
}

void ClassicMainWindow::bindCommand(const char* menuItem, const char* button,
                                    void (ClassicMainWindow::*handler)()) {
    auto run = [this, handler](std::int32_t) { (this->*handler)(); };
    window_->on(menuItem, Event::MenuCommand, run);
    if (button != nullptr) window_->on(button, Event::Click, run);
}

void ClassicMainWindow::bindHandlers() {
    bindCommand(kMenuStart, chrome::kStartButton, &ClassicMainWindow::startRemap);
    bindCommand(kMenuStop, chrome::kStopButton, &ClassicMainWindow::stopRemap);
    bindCommand(kMenuExit, nullptr, &ClassicMainWindow::exit);
    bindCommand(kMenuKeySettings, nullptr, &ClassicMainWindow::openKeySettings);
    bindCommand(timeline::kTimelineMenuItem, nullptr, &ClassicMainWindow::openKeyTimeline);
    bindCommand(kMenuRefresh, nullptr, &ClassicMainWindow::loadMakerGamePage);
    bindCommand(kMenuOpacityUp, nullptr, &ClassicMainWindow::raiseOpacity);
    bindCommand(kMenuOpacityDown, nullptr, &ClassicMainWindow::lowerOpacity);
    bindCommand(kMenuHelp, nullptr, &ClassicMainWindow::showHelp);
    bindCommand(kMenuAbout, nullptr, &ClassicMainWindow::openMakerSite);

    window_->on(kMakerPicture, Event::MouseDown, [this](std::int32_t) { loadMakerGamePage(); });
    window_->on(kOfficialPicture, Event::MouseDown, [this](std::int32_t) { loadOfficialSite(); });
    window_->on(chrome::kOpacitySlider, Event::PositionChanged,
                [this](std::int32_t) { chrome::applyOpacity(*window_); });
    window_->onPageKey(kGamePane, [this](const platform::PageKey& key) { timeline_.pageKey(key); });
    window_->on("", Event::CloseRequested, [this](std::int32_t) { exit(); });
    window_->on("", Event::Destroying, [this](std::int32_t) { onDestroying(); });
    window_->on("", Event::SessionEnding, [this](std::int32_t) { onSessionEnding(); });
}

void ClassicMainWindow::startUp() {
    // The window is slightly transparent from its first frame, never opaque for a moment.
    chrome::applyOpacity(*window_);
    window_->show();
    runFirstRunCheck();
}

void ClassicMainWindow::runFirstRunCheck() {
    if (platform_.files.fileExists(engine::keySettingsPath(platform_.files))) return;
    platform_.desktop.showMessage(window_.get(), kFirstRunPrompt, kFirstRunTitle);
    keySettings_.openModal();
}

// The options are read again with the bindings: the other program may have changed them all.
void ClassicMainWindow::startRemap() {
    typingPause_.loadOption();
    onlyInGameWindow_.loadOption();
    remap_.start();
    if (auto notice = remap_.takenKeysNotice())
        platform_.desktop.showMessage(window_.get(), *notice, chrome::kKeysTakenTitle);
}
void ClassicMainWindow::stopRemap() {
    remap_.stop();
}
// Before the window starts to go: hiding it already hands the keyboard to another window, which
// must get none of the steps still to come.
void ClassicMainWindow::exit() {
    remap_.end();
    window_->destroy();
}

// This edition leaves remap mode as it is: the keys stay registered while the user edits them.
void ClassicMainWindow::openKeySettings() {
    keySettings_.open();
}

void ClassicMainWindow::openKeyTimeline() {
    timeline_.open();
}

void ClassicMainWindow::loadMakerGamePage() {
    window_->setBrowserAddress(kGamePane, kMakerGamePage);
}

void ClassicMainWindow::loadOfficialSite() {
    window_->setBrowserAddress(kGamePane, kOfficialGameSite);
}

void ClassicMainWindow::raiseOpacity() {
    chrome::raiseOpacity(*window_);
}
void ClassicMainWindow::lowerOpacity() {
    chrome::lowerOpacity(*window_);
}

void ClassicMainWindow::showHelp() {
    platform_.desktop.showMessage(window_.get(), classicHelpText(), kHelpTitle);
}

void ClassicMainWindow::openMakerSite() {
    chrome::openMakerSite(platform_.desktop, kMakerSite);
}

void ClassicMainWindow::onDestroying() {
    if (!sessionEnding_) {
        remap_.end();
        timeline_.destroy();
        openMakerSite();
    }
    platform_.windows.quit();
}

void ClassicMainWindow::onSessionEnding() {
    if (sessionEnding_) return;
    sessionEnding_ = true;
    remap_.end();
}

}  // namespace km::classic

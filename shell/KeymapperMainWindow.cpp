#include "shell/KeymapperMainWindow.h"

#include "chrome/WindowChrome.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindowLayout.h"
#include "shell/MainWindowTable.h"
#include "shell/WebAddresses.h"

namespace km::shell {

using platform::Event;

KeymapperMainWindow::KeymapperMainWindow(platform::Platform& platform)
    : platform_(platform),
      window_(platform.windows.create(mainWindowSpec(), nullptr)),
      pauseFlag_(std::make_shared<engine::PauseFlag>()),
      onlyInOurWindowsFlag_(std::make_shared<engine::PauseFlag>()),
      timeline_(platform, window_.get()),
      remap_({platform.input, platform.files, platform.ini, pauseFlag_, onlyInOurWindowsFlag_,
              timeline_.planListener()},
             *window_, chrome::Edition{kMainCaption, true}),
      typingPause_({platform.files, platform.ini, platform.desktop}, *window_, kGamePane,
                   pauseFlag_, [this](bool paused) { remap_.showTypingPause(paused); }),
      onlyInGameWindow_({platform.files, platform.ini, platform.desktop}, *window_,
                        onlyInOurWindowsFlag_,
                        [this](bool inBackground) { remap_.showInBackground(inBackground); }),
      keySettings_(platform, window_.get()),
      enhancementWindow_(
          platform, window_.get(),
          [this](std::string_view text) {
              window_->setStatusText(chrome::kStatusBar, kEnhancementStatusPart, text);
          },
          {pauseFlag_, onlyInOurWindowsFlag_}, timeline_.planListener()) {
    bindHandlers();
}

KeymapperMainWindow::~KeymapperMainWindow() {
    if (!window_->isDestroyed()) window_->destroy();
}

void KeymapperMainWindow::bindCommand(const char* menuItem, const char* button,
                                      void (KeymapperMainWindow::*handler)()) {
    auto run = [this, handler](std::int32_t) { (this->*handler)(); };
    if (menuItem != nullptr) window_->on(menuItem, Event::MenuCommand, run);
    if (button != nullptr) window_->on(button, Event::Click, run);
}

void KeymapperMainWindow::bindHandlers() {
    using Self = KeymapperMainWindow;
    bindCommand(kMenuStart, chrome::kStartButton, &Self::startRemap);
    bindCommand(kMenuStop, chrome::kStopButton, &Self::stopRemap);
    bindCommand(kMenuKeySettings, nullptr, &Self::openKeySettings);
    bindCommand(kMenuKeyEnhancement, nullptr, &Self::openKeyEnhancement);
    bindCommand(timeline::kTimelineMenuItem, nullptr, &Self::openKeyTimeline);
    bindCommand(kMenuRefresh, nullptr, &Self::reloadGamePage);
    bindCommand(kMenuOpacityUp, nullptr, &Self::raiseOpacity);
    bindCommand(kMenuOpacityDown, nullptr, &Self::lowerOpacity);
    bindCommand(kMenuHelp, nullptr, &Self::showHelp);
    bindCommand(kMenuAbout, nullptr, &Self::openMakerSite);
    bindCommand(kMenuMinimiseToTray, nullptr, &Self::minimiseToTray);
    bindCommand(kMenuExit, nullptr, &Self::exit);
    bindCommand(kTrayMenuShow, nullptr, &Self::showMainWindow);
    bindCommand(kTrayMenuExit, nullptr, &Self::exit);
    bindCommand(nullptr, kMinimiseButton, &Self::minimise);
    bindCommand(nullptr, kMenuTab, &Self::popUpMainMenu);

    window_->onPageKey(kGamePane, [this](const platform::PageKey& key) { timeline_.pageKey(key); });
    window_->on(chrome::kOpacitySlider, Event::PositionChanged,
                [this](std::int32_t) { chrome::applyOpacity(*window_); });
    window_->on("", Event::TrayNotification, [this](std::int32_t kind) { onTray(kind); });
    window_->on("", Event::CloseRequested, [this](std::int32_t) { exit(); });
    window_->on("", Event::Destroying, [this](std::int32_t) { onDestroying(); });
    window_->on("", Event::SessionEnding, [this](std::int32_t) { onSessionEnding(); });
}

void KeymapperMainWindow::startUp() {
    chrome::applyOpacity(*window_);
    layOutMainWindow(*window_, platform_.desktop.screenSize());
    window_->show();
    enhancementWindow_.createHidden();
    openHelpWindow(platform_, window_.get());
}

// The options are read again with the bindings: the other program may have changed them all.
void KeymapperMainWindow::startRemap() {
    typingPause_.loadOption();
    onlyInGameWindow_.loadOption();
    remap_.start();
    if (auto notice = remap_.takenKeysNotice())
        platform_.desktop.showMessage(window_.get(), *notice, chrome::kKeysTakenTitle);
}

void KeymapperMainWindow::stopRemap() {
    remap_.stop();
}

void KeymapperMainWindow::openKeySettings() {
    remap_.stop();
    keySettings_.open();
}

void KeymapperMainWindow::openKeyEnhancement() {
    remap_.stop();
    enhancementWindow_.open();
}

void KeymapperMainWindow::openKeyTimeline() {
    timeline_.open();
}

void KeymapperMainWindow::reloadGamePage() {
    window_->setBrowserAddress(kGamePane, kGamePage);
}

void KeymapperMainWindow::raiseOpacity() {
    chrome::raiseOpacity(*window_);
}

void KeymapperMainWindow::lowerOpacity() {
    chrome::lowerOpacity(*window_);
}

void KeymapperMainWindow::showHelp() {
    openHelpWindow(platform_, window_.get());
}

void KeymapperMainWindow::openMakerSite() {
    chrome::openMakerSite(platform_.desktop, kMakerSite);
}

// The tip keeps the caption of this moment, taken while remap mode may still be on.
void KeymapperMainWindow::minimiseToTray() {
    window_->hide();
    window_->setTrayIcon(window_->caption());
    remap_.stop();
}

void KeymapperMainWindow::onTray(std::int32_t kind) {
    if (kind == platform::kTrayDoubleClick) {
        showMainWindow();
    } else if (kind == platform::kTrayRightClick) {
        window_->popUpMenu(kTrayMenu);
    }
}

// Also brings it back from the minimised state. The tray icon stays.
void KeymapperMainWindow::showMainWindow() {
    window_->show();
    window_->setShowState(platform::ShowState::Normal);
}

void KeymapperMainWindow::popUpMainMenu() {
    window_->popUpMenu(kMainMenu);
}

void KeymapperMainWindow::minimise() {
    remap_.stop();
    window_->setShowState(platform::ShowState::Minimized);
}

// Before the window starts to go: hiding it already hands the keyboard to another window, which
// must get none of the steps still to come.
void KeymapperMainWindow::exit() {
    remap_.end();
    enhancementWindow_.endPlayback();
    window_->destroy();
}

// Every way out ends here.
void KeymapperMainWindow::onDestroying() {
    if (!sessionEnding_) {
        remap_.end();
        enhancementWindow_.destroy();
        timeline_.destroy();
        openMakerSite();
    }
    platform_.windows.quit();
}

// The process ends right after this: give every key back, and start no browser.
void KeymapperMainWindow::onSessionEnding() {
    if (sessionEnding_) return;
    sessionEnding_ = true;
    remap_.end();
    if (enhancement::KeyEnhancement* macros = enhancementWindow_.playback()) macros->stopMacros();
    enhancementWindow_.destroy();
}

}  // namespace km::shell

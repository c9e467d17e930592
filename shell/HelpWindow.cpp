#include "shell/HelpWindow.h"

#include "shell/HelpText.h"

namespace km::shell {

namespace {

platform::WindowSpec buildSpec() {
    platform::WindowSpec spec;
    spec.name = kHelpWindowName;
    spec.caption = kHelpCaption;
    spec.frame = platform::Frame::FixedTool;
    spec.outerSize = {380, 461};
    spec.closeOnEscape = true;

    platform::UnitSpec text;
    text.name = kHelpTextBox;
    text.kind = platform::UnitKind::HypertextBox;
    text.rect = {8, 5, 360, 403};
    text.caption = helpText();

    platform::UnitSpec ok;
    ok.name = kHelpOkButton;
    ok.kind = platform::UnitKind::Button;
    ok.rect = {136, 408, 88, 20};
    ok.caption = "确定";
    ok.defaultButton = true;

    spec.units = {text, ok};
    return spec;
}

}  // namespace

const platform::WindowSpec& helpWindowSpec() {
    static const platform::WindowSpec spec = buildSpec();
    return spec;
}

void openHelpWindow(platform::Platform& platform, const platform::Window* owner) {
    // Before the window's controls exist, so that they are built with the look.
    platform.desktop.applyThemedLook(kHelpThemedLook);
    const std::unique_ptr<platform::Window> help = platform.windows.create(helpWindowSpec(), owner);
    help->setOpacity(kHelpOpacity);
    platform::Window& window = *help;
    help->on(kHelpOkButton, platform::Event::Click, [&window](std::int32_t) { window.destroy(); });
    help->showModal();
}

}  // namespace km::shell

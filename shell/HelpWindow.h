#pragma once

#include "platform/Platform.h"

namespace km::shell {

inline constexpr char kHelpWindowName[] = "keymapper.help";
inline constexpr char kHelpCaption[] = "帮助信息（请认真查看！）";
inline constexpr char kHelpTextBox[] = "简单超文本框1";
inline constexpr char kHelpOkButton[] = "按钮1";
inline constexpr int kHelpOpacity = 240;
inline constexpr int kHelpThemedLook = 2;

// The help window: the help page and one button that closes it.
const platform::WindowSpec& helpWindowSpec();

// Opens a fresh help window modal to `owner` and returns when the user has closed it.
void openHelpWindow(platform::Platform& platform, const platform::Window* owner);

}  // namespace km::shell

#pragma once

#include "platform/WindowTable.h"

namespace km::classic {

inline constexpr char kClassicMainWindowName[] = "classic.main";
inline constexpr char kClassicCaption[] = "Vantorel V2.00Beat2版";

// Units the handlers address; the start and stop buttons, the hotkey receiver and the opacity
// slider carry the names the engine and the window chrome use.
inline constexpr char kGamePane[] = "超文本浏览框1";
inline constexpr char kAdvertPane[] = "超文本浏览框2";
inline constexpr char kTickerPane[] = "超文本浏览框3";
inline constexpr char kMakerPicture[] = "图片框1";     // loads the maker's game page
inline constexpr char kOfficialPicture[] = "图片框2";  // loads the official game site

// Menu items, addressed by caption.
inline constexpr char kMenuStart[] = "启动";
inline constexpr char kMenuStop[] = "停止";
inline constexpr char kMenuExit[] = "退出(Alt+F4)";
inline constexpr char kMenuKeySettings[] = "键位设置";
inline constexpr char kMenuRefresh[] = "刷新";
inline constexpr char kMenuOpacityUp[] = "透明度增加";
inline constexpr char kMenuOpacityDown[] = "透明度减少";
inline constexpr char kMenuHelp[] = "帮助";
inline constexpr char kMenuAbout[] = "关于Morvane";

// The framed main window with its menu bar, three browser panes and two clickable pictures.
const platform::WindowSpec& classicMainWindowSpec();

}  // namespace km::classic

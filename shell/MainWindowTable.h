#pragma once

#include "platform/WindowTable.h"

namespace km::shell {

inline constexpr char kMainWindowName[] = "keymapper.main";
inline constexpr char kMainCaption[] = "Vantorel V2.1版";

// Units the handlers address. The start and stop buttons, the hotkey receiver, the status bar
// and the opacity slider carry the names that remap mode and the window chrome use.
inline constexpr char kMinimiseButton[] = "最小化";
inline constexpr char kMenuTab[] = "小导航条";
inline constexpr char kTickerGroup[] = "滚动消息";
inline constexpr char kTickerPane[] = "消息页面";
inline constexpr char kButtonBar[] = "按钮栏";
inline constexpr char kGamePane[] = "游戏主窗口";
inline constexpr char kAdvertGroup[] = "谷歌广告";
inline constexpr char kAdvertPane[] = "广告页面";
inline constexpr int kEnhancementStatusPart = 3;

// The two top-level menus, and the items of each, addressed by caption.
inline constexpr char kMainMenu[] = "主菜单";
inline constexpr char kTrayMenu[] = "托盘菜单";

inline constexpr char kMenuStart[] = "启动";
inline constexpr char kMenuStop[] = "停止";
inline constexpr char kMenuKeySettings[] = "键位设置";
inline constexpr char kMenuKeyEnhancement[] = "按键增强功能";
inline constexpr char kMenuRefresh[] = "刷新";
inline constexpr char kMenuOpacityUp[] = "透明度增加";
inline constexpr char kMenuOpacityDown[] = "透明度减少";
inline constexpr char kMenuHelp[] = "帮助";
inline constexpr char kMenuAbout[] = "关于Morvane";
inline constexpr char kMenuMinimiseToTray[] = "最小化到托盘";
inline constexpr char kMenuExit[] = "退出(Alt+F4)";
inline constexpr char kTrayMenuShow[] = "显示主窗口";
inline constexpr char kTrayMenuExit[] = "退出";

// The borderless main window: the game pane, the ticker and advert panes in their clipping
// groups, the button bar, the status bar, the hidden opacity slider and the hotkey receiver.
const platform::WindowSpec& mainWindowSpec();

}  // namespace km::shell

#pragma once

#include "engine/TypingPause.h"

namespace km::engine {

// The option "remap only in this program's window", kept in KeySetting.hh [Options] beside the
// typing pause, which both programs read. While it is on, the trigger keys of remap mode and
// key enhancement count only while a window of this program is in front; in another program
// they type themselves.
inline constexpr char kOnlyInGameWindowKey[] = "OnlyInGameWindow";
inline constexpr char kOnlyInGameWindowMenuItem[] = "只在本窗口改键";
inline constexpr char kInBackgroundText[] = "后台，改键暂停";

inline bool readOnlyInGameWindow(const platform::FileSystem& files, const platform::IniStore& ini) {
    return readOption(files, ini, kOnlyInGameWindowKey);
}
inline Status saveOnlyInGameWindow(const platform::FileSystem& files, platform::IniStore& ini,
                                   bool on) {
    return saveOption(files, ini, kOnlyInGameWindowKey, on);
}

}  // namespace km::engine

#pragma once

namespace km::bench {

// Physical presses typed by xdotool (the program named by KM_XDOTOOL) into a window of ours,
// caught by the real hotkey service, answered by remap mode and by macro playback through
// SendInput. Prints one table; returns false when nothing could be measured.
bool runHotkeyLatency(int presses);

}  // namespace km::bench

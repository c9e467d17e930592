// The benchmark's peer under Wine: the plainest remapper there is, as a player would write it
// in a few lines. J is a system hotkey; each WM_HOTKEY sends C down and up with SendInput. No
// keyboard hook, no thread of its own: what it costs a key is what any remapper pays at least.
//   naive_remapper        runs until it is ended; prints "ready" once J is registered
#include <windows.h>

#include <cstdio>

int main() {
    constexpr int kHotkeyId = 1;
    if (!RegisterHotKey(nullptr, kHotkeyId, MOD_NOREPEAT, 'J')) {
        std::fprintf(stderr, "naive_remapper: J is taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    INPUT keys[2]{};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = 'C';
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_HOTKEY && message.wParam == kHotkeyId)
            SendInput(2, keys, sizeof(INPUT));
    }
    UnregisterHotKey(nullptr, kHotkeyId);
    return 0;
}

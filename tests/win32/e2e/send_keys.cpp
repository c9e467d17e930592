// Types keys the way an on-screen keyboard or a gamepad tool does, with SendInput from a
// program of its own, into the window that has the keyboard focus. Each argument is a
// virtual-key code in decimal: a tap; with + in front only its key-down, with - only its key-up.
//   send_keys <key> [<key> ...]
#include <windows.h>

#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    std::vector<INPUT> keys;
    for (int i = 1; i < argc; ++i) {
        const char* key = argv[i];
        const bool downOnly = key[0] == '+';
        const bool upOnly = key[0] == '-';
        if (downOnly || upOnly) ++key;
        const auto virtualKey = static_cast<WORD>(std::strtoul(key, nullptr, 10));
        for (const DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            if ((downOnly && flags != 0) || (upOnly && flags == 0)) continue;
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = virtualKey;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = flags;
            keys.push_back(input);
        }
    }
    if (keys.empty()) return 2;
    const UINT sent = SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    return sent == keys.size() ? 0 : 1;
}

// The benchmark's second peer under Wine: the minimal remapper with a low-level keyboard hook,
// as a careful player would write it in a page. A thread of its own holds WH_KEYBOARD_LL and
// does nothing else; the hook swallows J's key-down and answers it with C down and up through
// SendInput, marked in dwExtraInfo so that the hook lets its own keys pass, and swallows J's
// key-up. Every other key passes. C's scan code is looked up once, before the hook thread starts.
//   hook_remapper        runs until it is ended; prints "ready" once the hook is in
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::uintptr_t kMark = 0x484F4F4B;  // "HOOK"
WORD gScanOfC = 0;

INPUT keyOfC(bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = 'C';
    input.ki.wScan = gScanOfC;
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0u;
    input.ki.dwExtraInfo = kMark;
    return input;
}

LRESULT CALLBACK hook(int code, WPARAM message, LPARAM data) {
    const auto& event = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (code != HC_ACTION || event.dwExtraInfo == kMark || event.vkCode != 'J')
        return CallNextHookEx(nullptr, code, message, data);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        INPUT answer[] = {keyOfC(false), keyOfC(true)};
        SendInput(2, answer, sizeof(INPUT));
    }
    return 1;
}

struct Start {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool hooked = false;
};

DWORD WINAPI hookThread(LPVOID parameter) {
    auto& start = *static_cast<Start*>(parameter);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    HHOOK installed = SetWindowsHookExW(WH_KEYBOARD_LL, hook, GetModuleHandleW(nullptr), 0);
    start.hooked = installed != nullptr;
    SetEvent(start.ready);
    if (installed == nullptr) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    UnhookWindowsHookEx(installed);
    return 0;
}

}  // namespace

int main() {
    gScanOfC = static_cast<WORD>(MapVirtualKeyW('C', MAPVK_VK_TO_VSC));
    Start start;
    HANDLE thread = CreateThread(nullptr, 0, hookThread, &start, 0, nullptr);
    WaitForSingleObject(start.ready, INFINITE);
    if (!start.hooked) {
        std::fprintf(stderr, "hook_remapper: no hook\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    WaitForSingleObject(thread, INFINITE);
    return 0;
}

// Holds the thread of a window for a number of milliseconds, from outside its program:
//   ui_blocker <caption> <milliseconds>          the thread of the top-level window so captioned
//   ui_blocker --class <class> <milliseconds>    the thread of the message-only window of that
//                                                class (keymapper's input thread has one)
//   ... --press <vk>                             first taps that key with SendInput, so that
//                                                the hold begins right after its answer
// It hooks that thread's message retrieval with ui_blocker_hook.dll (which lies beside it),
// posts the hook's message to the window, prints "blocking" once the thread no longer answers,
// and ends when the hold is over, taking the hook with it. Exit code 1 when
// no window has that caption, 2 when the hook could not be set.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3) return 3;
    const bool byClass = std::wcscmp(argv[1], L"--class") == 0;
    if (byClass && argc < 4) return 3;
    HWND window = byClass ? FindWindowExW(HWND_MESSAGE, nullptr, argv[2], nullptr)
                          : FindWindowW(nullptr, argv[1]);
    if (window == nullptr) return 1;
    const DWORD milliseconds = static_cast<DWORD>(std::wcstoul(argv[byClass ? 3 : 2], nullptr, 10));
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);

    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll(path);
    dll.resize(dll.find_last_of(L"\\/") + 1);
    dll += L"ui_blocker_hook.dll";
    HMODULE module = LoadLibraryW(dll.c_str());
    if (module == nullptr) return 2;
    // Through void*: the address is of the hook's own type, whatever FARPROC says.
    auto* hook =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, "blockUiHook")));
    HHOOK installed = hook ? SetWindowsHookExW(WH_GETMESSAGE, hook, module, thread) : nullptr;
    if (installed == nullptr) return 2;

    if (argc >= 5 + (byClass ? 1 : 0) && std::wcscmp(argv[argc - 2], L"--press") == 0) {
        // The low-level hooks have seen the key by the time SendInput returns.
        const auto virtualKey = static_cast<WORD>(std::wcstoul(argv[argc - 1], nullptr, 10));
        INPUT tap[2]{};
        for (int i = 0; i < 2; ++i) {
            tap[i].type = INPUT_KEYBOARD;
            tap[i].ki.wVk = virtualKey;
            tap[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
            tap[i].ki.dwFlags = i == 1 ? KEYEVENTF_KEYUP : 0;
        }
        SendInput(2, tap, sizeof(INPUT));
    }
    const UINT blockMessage = RegisterWindowMessageW(L"KeymapperTestBlockUi");
    PostMessageW(window, blockMessage, milliseconds, 0);
    // Once the thread is held it answers no message; a short wait shows that the hold began.
    DWORD_PTR ignored = 0;
    for (int tries = 0; tries < 50; ++tries) {
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &ignored)) break;
        Sleep(20);
    }
    std::printf("blocking\n");
    std::fflush(stdout);
    // The hook's code must stay in the held thread until the hold is over.
    Sleep(milliseconds + 500);
    UnhookWindowsHookEx(installed);
    return 0;
}

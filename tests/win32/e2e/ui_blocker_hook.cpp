// A message hook that another process puts on a program's user-interface thread (see
// ui_blocker.cpp): when that thread takes the registered message "KeymapperTestBlockUi" out of
// its queue, the hook holds the thread for wParam milliseconds, as a long page script or a
// flushed save would. The program itself carries nothing for this.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    blockUiHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT blockMessage = RegisterWindowMessageW(L"KeymapperTestBlockUi");
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        if (message->message == blockMessage) Sleep(static_cast<DWORD>(message->wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

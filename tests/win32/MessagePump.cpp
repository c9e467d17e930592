#include "tests/win32/MessagePump.h"

#include "platform/win32/window/Win32Window.h"

namespace km::win32test {

win32::Win32WindowSystem& windowSystem() {
    static win32::Win32WindowSystem system;
    return system;
}

bool pumpUntil(const std::function<bool()>& done, DWORD deadlineMs) {
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    while (!done()) {
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

void pumpWaiting() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) win32::dispatchMessage(message);
}

}  // namespace km::win32test

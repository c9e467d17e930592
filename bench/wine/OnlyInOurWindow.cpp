#include "bench/wine/OnlyInOurWindow.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "bench/Summary.h"
#include "platform/win32/services/Win32InputThread.h"

namespace km::bench {

namespace {

constexpr int kSamples = 300;
constexpr wchar_t kClass[] = L"KeymapperBenchOurWindow";

LARGE_INTEGER gArrived{};
UINT gArrivedKey = 0;

LRESULT CALLBACK noteKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && gArrivedKey == 0) {
        QueryPerformanceCounter(&gArrived);
        gArrivedKey = static_cast<UINT>(wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// J answered with C, as remap mode's attack is; it counts only in our windows while `only` is set.
class Answer final : public platform::PressHandler {
  public:
    Answer(platform::InputServices services, std::shared_ptr<std::atomic<bool>> only)
        : services_(services), only_(std::move(only)) {}
    void onPress(HotkeyId) override {
        const std::array<HotkeyValue, 1> c{'C'};
        services_.keys.sendKeys(c);
    }
    bool onlyWhileOurWindowIsInFront() const override { return only_->load(); }

  private:
    platform::InputServices services_;
    std::shared_ptr<std::atomic<bool>> only_;
};

// Another program's key: no mark of ours, so the hook takes it as it takes the keyboard's.
void sendUnmarked(WORD key) {
    std::array<INPUT, 2> events{};
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].type = INPUT_KEYBOARD;
        events[i].ki.wVk = key;
        events[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        events[i].ki.dwFlags = i == 0 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

// From the moment before the key goes in to the first WM_KEYDOWN at our window.
std::vector<double> spans(WORD sent, UINT expected, int samples) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> found;
    for (int sample = 0; sample < samples; ++sample) {
        gArrivedKey = 0;
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        sendUnmarked(sent);
        const DWORD deadline = GetTickCount() + 500;
        while (gArrivedKey == 0 && GetTickCount() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        if (gArrivedKey == expected)
            found.push_back(static_cast<double>(gArrived.QuadPart - start.QuadPart) * 1e6 /
                            static_cast<double>(frequency.QuadPart));
        Sleep(20);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return found;
}

}  // namespace

void runOnlyInOurWindow(int scale) {
    const int samples = std::max(10, kSamples / scale);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &noteKeys;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, kClass, L"our window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                  100, 320, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    for (int i = 0; i < 100 && GetForegroundWindow() != window; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }

    printTableHeader("only in our window");
    {
        win32::Win32InputThread input;
        auto only = std::make_shared<std::atomic<bool>>(false);
        const platform::HandlerId handler =
            input.attach(std::make_unique<Answer>(input.services(), only));
        const std::array<HotkeyValue, 1> j{'J'};
        input.install(handler, j, nullptr);
        for (const bool on : {false, true}) {
            only->store(on);
            const char* option = on ? "option on" : "option off";
            printTableRow(std::string("J answered with C, ") + option + ": J → WM_KEYDOWN C",
                          summarise(spans('J', 'C', samples)));
            printTableRow(std::string("unmapped U, ") + option + ": U → WM_KEYDOWN U",
                          summarise(spans('U', 'U', samples)));
        }
        input.detach(handler);
    }
    DestroyWindow(window);
}

}  // namespace km::bench

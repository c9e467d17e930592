// The target window of the end-to-end benchmark: a separate Windows program that notes the
// moment each WM_KEYDOWN reaches its window procedure, on QueryPerformanceCounter in
// nanoseconds, one line "<vk> <ns>" per key-down, written to the file it is given.
//   arrival_target <log file>      the window "km-arrival-target"
//   arrival_target --clock <n>     prints n readings of the counter in nanoseconds, one a line,
//                                  so that the injector can tell which Linux clock it is
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FILE* gLog = nullptr;
LARGE_INTEGER gFrequency;

long long counterNanoseconds() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const long long seconds = now.QuadPart / gFrequency.QuadPart;
    const long long rest = now.QuadPart % gFrequency.QuadPart;
    return seconds * 1'000'000'000LL + rest * 1'000'000'000LL / gFrequency.QuadPart;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const long long at = counterNanoseconds();
            if (gLog != nullptr) {
                std::fprintf(gLog, "%u %lld\n", static_cast<unsigned>(wParam), at);
                std::fflush(gLog);
            }
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QueryPerformanceFrequency(&gFrequency);
    if (argc >= 3 && std::strcmp(argv[1], "--clock") == 0) {
        const long count = std::strtol(argv[2], nullptr, 10);
        for (long i = 0; i < count; ++i) {
            std::printf("%lld\n", counterNanoseconds());
            std::fflush(stdout);
            Sleep(1);
        }
        return 0;
    }
    if (argc < 2) return 2;
    gLog = std::fopen(argv[1], "w");
    if (gLog == nullptr) return 3;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"KeymapperArrivalTarget";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"km-arrival-target",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 4;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fclose(gLog);
    return 0;
}

// A plain window that writes every key it receives to a log file, one line per message:
// "down <vk> <scan> <extended> <ms>" or "up ...", <ms> the arrival on the performance counter
// in milliseconds with six decimals (nanoseconds), noted as the message reaches the window
// procedure. The end-to-end tests focus it, press a bound key and read the log to see which
// game keys arrived; the benchmark matches the arrivals with the moments it pressed the keys.
//   key_target <log file>      the window "km-key-target"
//   key_target --clock <n>     prints n readings of the counter in nanoseconds, one a line, so
//                              that the benchmark can tell which Linux clock Wine's counter reads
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

void logKey(const char* kind, WPARAM vk, LPARAM flags) {
    const long long at = counterNanoseconds();
    if (!gLog) return;
    const unsigned scan = static_cast<unsigned>((flags >> 16) & 0xFF);
    const unsigned extended = static_cast<unsigned>((flags >> 24) & 1);
    std::fprintf(gLog, "%s %u %u %u %lld.%06lld\n", kind, static_cast<unsigned>(vk), scan, extended,
                 at / 1'000'000LL, at % 1'000'000LL);
    std::fflush(gLog);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            logKey("down", wParam, lParam);
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            logKey("up", wParam, lParam);
            return 0;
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
    if (!gLog) return 3;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"KeymapperKeyTarget";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"km-key-target",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 4;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fclose(gLog);
    return 0;
}

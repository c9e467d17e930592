// A plain window that writes every key it receives to a log file, one line per message:
// "down <vk> <scan> <extended> <ms>" or "up ...", <ms> the arrival on the performance counter
// in milliseconds with three decimals. The end-to-end tests focus it, press a bound key
// and read the log to see which game keys arrived.
#include <windows.h>

#include <cstdio>

namespace {

FILE* gLog = nullptr;

void logKey(const char* kind, WPARAM vk, LPARAM flags) {
    if (!gLog) return;
    const unsigned scan = static_cast<unsigned>((flags >> 16) & 0xFF);
    const unsigned extended = static_cast<unsigned>((flags >> 24) & 1);
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const double ms =
        static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    std::fprintf(gLog, "%s %u %u %u %.3f\n", kind, static_cast<unsigned>(vk), scan, extended, ms);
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

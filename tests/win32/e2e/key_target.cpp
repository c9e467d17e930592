// A plain window that writes every key it receives to a log file, one line per message:
// "down <vk> <scan> <extended> <ms>" or "up ...", <ms> the arrival on the performance counter
// in milliseconds with six decimals (nanoseconds), noted as the message reaches the window
// procedure. The end-to-end tests focus it, press a bound key and read the log to see which
// game keys arrived; the benchmark matches the arrivals with the moments it pressed the keys.
//   key_target <log file>      the window "km-key-target"
//   key_target --clock <file> <n>
//                              answers n requests of xtest_injector's clock check with a
//                              reading of the counter in nanoseconds, through the page of the
//                              file both map (bench/ClockExchange.h), so that the benchmark can
//                              tell which Linux clock Wine's counter reads
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/ClockExchange.h"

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

// Spins on the request number, so that a reading follows the request within a fraction of a
// microsecond; gives up once no request has come for ten seconds.
int answerClockRequests(const char* path, long count) {
    HANDLE file =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 5;
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0,
                                        km::bench::kClockExchangeBytes, nullptr);
    void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0,
                                                    km::bench::kClockExchangeBytes)
                                    : nullptr;
    if (view == nullptr) return 6;
    auto* exchange = static_cast<km::bench::ClockExchange*>(view);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    std::uint64_t answered = 0;
    long long lastRequest = counterNanoseconds();
    while (answered < static_cast<std::uint64_t>(count)) {
        const std::uint64_t request = exchange->request.load(std::memory_order_acquire);
        const long long now = counterNanoseconds();
        if (request == answered) {
            if (now - lastRequest > 10'000'000'000LL) break;
            continue;
        }
        exchange->counterNanoseconds.store(now, std::memory_order_relaxed);
        exchange->answer.store(request, std::memory_order_release);
        answered = request;
        lastRequest = now;
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    return answered == static_cast<std::uint64_t>(count) ? 0 : 7;
}

int main(int argc, char** argv) {
    QueryPerformanceFrequency(&gFrequency);
    if (argc >= 4 && std::strcmp(argv[1], "--clock") == 0)
        return answerClockRequests(argv[2], std::strtol(argv[3], nullptr, 10));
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

// The first key that a new thread sends. The synthesiser is made on this thread beforehand, as
// the thread that starts the input thread makes its synthesiser, and each sample is the first
// sendKeys call of a new thread that has a message queue, as the input thread has. Beside it, the
// first MapVirtualKeyW call of a new thread, which is what a synthesiser that maps each key where
// it sends it pays on its first key (under Wine it opens the thread's own X connection), and a
// later sendKeys call of one thread, the floor. F24 is sent: no program reacts to it.
#include "bench/wine/FirstKey.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <functional>
#include <thread>
#include <vector>

#include "bench/Summary.h"
#include "platform/win32/services/Win32KeySynthesizer.h"

namespace km::bench {

namespace {

constexpr int kSamples = 60;
constexpr std::array<HotkeyValue, 1> kKey{VK_F24};

double elapsedMicroseconds(LARGE_INTEGER start) {
    LARGE_INTEGER end;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
           static_cast<double>(frequency.QuadPart);
}

double timed(const std::function<void()>& call) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    call();
    return elapsedMicroseconds(start);
}

// The call, timed as the first thing a new thread does once it has its message queue.
double firstCallOfANewThread(const std::function<void()>& call) {
    double spent = 0;
    std::thread thread([&] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        spent = timed(call);
    });
    thread.join();
    return spent;
}

}  // namespace

void runFirstKey(int scale) {
    const int samples = std::max(5, kSamples / scale);
    win32::Win32KeySynthesizer synthesizer;
    std::vector<double> mapping;
    std::vector<double> first;
    std::vector<double> later;
    for (int sample = 0; sample < samples; ++sample) {
        mapping.push_back(firstCallOfANewThread([] { MapVirtualKeyW('C', MAPVK_VK_TO_VSC); }));
        first.push_back(firstCallOfANewThread([&] { synthesizer.sendKeys(kKey); }));
    }
    std::thread thread([&] {
        synthesizer.sendKeys(kKey);
        for (int sample = 0; sample < samples; ++sample)
            later.push_back(timed([&] { synthesizer.sendKeys(kKey); }));
    });
    thread.join();

    printTableHeader("first key of a thread");
    printTableRow("MapVirtualKeyW, first call of a new thread", summarise(mapping));
    printTableRow("sendKeys F24, first call of a new thread", summarise(first));
    printTableRow("sendKeys F24, a later call of one thread (floor)", summarise(later));
}

}  // namespace km::bench

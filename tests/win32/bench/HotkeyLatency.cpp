// Where the time goes between a physical press of a trigger key and the first key the program
// synthesises in answer. Moments noted on the performance counter:
//   hook     the low-level keyboard hook sees the physical key-down (a hook of ours, installed
//            after the hotkey service's so that it runs first and passes the event on; the
//            pass-on runs the service's hook, which is timed too),
//   receipt  the receiver window's procedure gets the hotkey notification,
//   call     the engine's first synthesis request reaches the key synthesiser,
//   return   SendInput has taken the keys and the synthesiser returns.
#include "tests/win32/bench/HotkeyLatency.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchRig.h"
#include "bench/Summary.h"
#include "platform/win32/Messages.h"
#include "platform/win32/services/Win32Hotkeys.h"
#include "platform/win32/services/Win32KeySynthesizer.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "tests/win32/PhysicalKeyboard.h"
#include "tests/win32/bench/MessagePump.h"
#include "tests/win32/bench/PerformanceClock.h"
#include "tests/win32/bench/RedirectedHotkeys.h"

namespace km::bench {
namespace {

using platform::MonotonicTime;

constexpr unsigned kSettleMs = 300;    // between xdotool's pointer move and its first key
constexpr unsigned kKeyDelayMs = 100;  // between xdotool's keystrokes

// A visible window in front that receives the hotkey notifications. Without a window manager
// Wine waits two seconds whenever a visible window goes, so one serves both rounds.
class ReceiverWindow {
  public:
    using Handler = std::function<void(HotkeyId id, MonotonicTime receipt)>;

    ReceiverWindow() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &ReceiverWindow::procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KeymapperBenchReceiver";
        RegisterClassExW(&windowClass);
        handle_ = CreateWindowExW(0, windowClass.lpszClassName, L"keymapper bench",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 240, nullptr,
                                  nullptr, windowClass.hInstance, this);
        SetForegroundWindow(handle_);
        SetFocus(handle_);
    }
    ~ReceiverWindow() { DestroyWindow(handle_); }
    ReceiverWindow(const ReceiverWindow&) = delete;
    ReceiverWindow& operator=(const ReceiverWindow&) = delete;

    bool valid() const { return handle_ != nullptr; }
    NativeHandle native() const { return {reinterpret_cast<std::uintptr_t>(handle_)}; }
    HWND hwnd() const { return handle_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == win32::kHotkeyNotifyMessage) {
            const MonotonicTime receipt = performanceNow();
            auto* self =
                reinterpret_cast<ReceiverWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self != nullptr && self->handler_)
                self->handler_(static_cast<HotkeyId>(wParam), receipt);
            return 0;
        }
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND handle_ = nullptr;
    Handler handler_;
};

// The moment of the latest physical key-down, noted by a hook that then passes the event on.
// Installed after the hotkey service's hook, it is called before it.
class ArrivalHook {
  public:
    ArrivalHook() {
        hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, &ArrivalHook::procedure,
                                  GetModuleHandleW(nullptr), 0);
    }
    ~ArrivalHook() {
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
        latest_.reset();
    }
    ArrivalHook(const ArrivalHook&) = delete;
    ArrivalHook& operator=(const ArrivalHook&) = delete;

    struct Arrival {
        DWORD key = 0;
        MonotonicTime at{};
        MonotonicTime passOn{};  // the calls of the later hooks, the hotkey service's among them
    };

    // The latest physical key-down of `key`, once; nothing if there was none since.
    static std::optional<Arrival> take(HotkeyValue key) {
        std::optional<Arrival> arrival = latest_;
        latest_.reset();
        if (!arrival || arrival->key != static_cast<DWORD>(key)) return std::nullopt;
        return arrival;
    }

  private:
    static LRESULT CALLBACK procedure(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION) {
            const MonotonicTime at = performanceNow();
            const auto& event = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (down && (event.flags & LLKHF_INJECTED) == 0) {
                const LRESULT result = CallNextHookEx(nullptr, code, message, data);
                latest_ = Arrival{event.vkCode, at, performanceNow() - at};
                return result;
            }
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    HHOOK hook_ = nullptr;
    static inline std::optional<Arrival> latest_;
};

// xdotool puts the pointer over the window, settles, and taps the key `presses` times.
bool startTyping(const win32test::PhysicalKeyboard& keyboard, const ReceiverWindow& window,
                 HotkeyValue key, int presses) {
    const std::vector<std::wstring> keyNames(static_cast<std::size_t>(presses),
                                             win32test::xKeyName(key));
    return keyboard.startTapping(window.hwnd(), keyNames,
                                 {.settleMs = kSettleMs, .keyDelayMs = kKeyDelayMs});
}

struct Spans {
    std::vector<double> serviceHook;
    std::vector<double> hookToReceipt;
    std::vector<double> receiptToCall;
    std::vector<double> hookToCall;
    std::vector<double> sendInput;
    int unanswered = 0;  // notifications that synthesised nothing
    int notifications = 0;
};

// One round: the rig is registered already; types the trigger and times every answer.
Spans measureRound(const win32test::PhysicalKeyboard& keyboard, ReceiverWindow& window,
                   RecordingKeys& keys, HotkeyValue trigger, int presses,
                   const std::function<void(HotkeyId)>& notify, const std::function<bool()>& idle) {
    Spans spans;
    const ArrivalHook hook;
    window.setHandler([&](HotkeyId id, MonotonicTime receipt) {
        ++spans.notifications;
        const std::optional<ArrivalHook::Arrival> pressed = ArrivalHook::take(trigger);
        keys.clear();
        notify(id);
        if (keys.calls().empty()) {
            ++spans.unanswered;
            return;
        }
        const MonotonicTime call = keys.calls().front();
        spans.receiptToCall.push_back(microseconds(call - receipt));
        spans.sendInput.push_back(microseconds(keys.returns().front() - call));
        if (pressed) {
            spans.serviceHook.push_back(microseconds(pressed->passOn));
            spans.hookToReceipt.push_back(microseconds(receipt - pressed->at));
            spans.hookToCall.push_back(microseconds(call - pressed->at));
        }
    });
    if (!startTyping(keyboard, window, trigger, presses)) {
        std::fprintf(stderr, "hotkey latency: could not start xdotool\n");
    } else {
        const unsigned timeoutMs = static_cast<unsigned>(presses) * kKeyDelayMs * 2 + 10000;
        if (!pumpUntil([&] { return spans.notifications >= presses; }, timeoutMs))
            std::fprintf(stderr, "hotkey latency: %d of %d presses notified\n", spans.notifications,
                         presses);
        // The last release and the rest of the sequence pass before the hooks go.
        pumpUntil([] { return false; }, 2 * kKeyDelayMs);
        pumpUntil(idle, 5000);
    }
    window.setHandler({});
    if (spans.unanswered > 0)
        std::fprintf(stderr, "hotkey latency: %d notifications synthesised nothing\n",
                     spans.unanswered);
    return spans;
}

// The hotkey service's hook asks for the modifier keys' state on every physical key-down; this
// is what one such question costs here, outside any hook.
std::vector<double> keyStateQueries(int count) {
    std::vector<double> spans;
    for (int i = 0; i < count; ++i) {
        const MonotonicTime start = performanceNow();
        GetAsyncKeyState(VK_SHIFT);
        spans.push_back(microseconds(performanceNow() - start));
    }
    return spans;
}

void printRound(const std::string& name, const Spans& spans) {
    printTableRow(name + ": hotkey service's hook", summarise(spans.serviceHook));
    printTableRow(name + ": hook → notification receipt", summarise(spans.hookToReceipt));
    printTableRow(name + ": notification receipt → sendKeys", summarise(spans.receiptToCall));
    printTableRow(name + ": hook → sendKeys", summarise(spans.hookToCall));
    printTableRow(name + ": sendKeys (SendInput) call", summarise(spans.sendInput));
}

}  // namespace

bool runHotkeyLatency(int presses) {
    const win32test::PhysicalKeyboard keyboard;
    if (!keyboard.available()) {
        std::printf("hotkey latency skipped: KM_XDOTOOL is not set, no physical keys\n");
        return false;
    }
    ReceiverWindow window;
    if (!window.valid()) return false;
    win32::Win32Hotkeys system;
    RedirectedHotkeys hotkeys{system, window.native()};
    win32::Win32KeySynthesizer synthesizer;
    RecordingKeys keys{performanceNow, synthesizer};
    win32::Win32Scheduler scheduler;
    const win32::Win32TextCodec codec{};

    std::printf("%d physical presses per round, %u ms apart\n", presses, kKeyDelayMs);
    printTableHeader("span");
    printTableRow("GetAsyncKeyState, one call", summarise(keyStateQueries(200)));
    bool measured = false;
    {
        RemapRig rig{hotkeys, codec, keys, scheduler};
        // Entry 0 is the attack: its trigger, slot 1, is A and it taps one game key.
        if (rig.idOfEntry(0) == kNoHotkeyId) {
            std::fprintf(stderr, "hotkey latency: the attack trigger did not register\n");
        } else {
            const Spans spans = measureRound(
                keyboard, window, keys, rig.keyOfEntry(0), presses,
                [&](HotkeyId id) { rig.remap().onHotkeyNotification(id); },
                [&] { return rig.idle(); });
            printRound("remap attack", spans);
            measured = measured || spans.notifications > 0;
        }
    }
    {
        MacroRig rig{hotkeys, keys, scheduler, "1"};
        if (rig.idOfMacro(1) == kNoHotkeyId) {
            std::fprintf(stderr, "hotkey latency: the trigger of macro 1 did not register\n");
        } else {
            const Spans spans = measureRound(
                keyboard, window, keys, rig.keyOfMacro(1), presses,
                [&](HotkeyId id) { rig.playback().onMacroHotkey(id); }, [&] { return rig.idle(); });
            printRound("macro 1", spans);
            measured = measured || spans.notifications > 0;
        }
    }
    return measured;
}

}  // namespace km::bench

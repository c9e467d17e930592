// End to end on X11, one table per run: from an XTest press (the user's key, as xdotool makes
// it) to the remapped key's arrival at a focused client, for no remapper (the floor), this
// program's input thread, the plainest remapper on grabs and XTest, and sxhkd running xdotool; the
// pause errors of sequences as the focused window sees them; and the longest stall of a GTK main
// loop while a macro plays on the input thread. Runs on $DISPLAY (bench/x11/run.sh gives it a
// virtual display of its own).
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Summary.h"
#include "bench/x11/BenchClients.h"
#include "bench/x11/TimelineBench.h"
#include "chrome/RemapMode.h"
#include "engine/BindingSlots.h"
#include "enhancement/MacroPlayback.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/MemoryFileSystem.h"
#include "platform/gtk/x11/XInputThread.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"

namespace km::bench::x11 {
namespace {

using platform::MonotonicTime;
using std::chrono::milliseconds;

platform::WindowSpec windowWith(const char* name, std::vector<const char*> unitNames) {
    platform::WindowSpec spec;
    spec.name = name;
    for (const char* unitName : unitNames) {
        platform::UnitSpec unit;
        unit.name = unitName;
        spec.units.push_back(unit);
    }
    return spec;
}

// Remap mode of the program on the X11 input thread: J is attack (sends C), K the jump kick.
class Remapper {
  public:
    // `onlyInOurWindows`: the option of remapping only while a window of ours is in front.
    explicit Remapper(gtk::XInputThread& input, bool onlyInOurWindows = false)
        : ini_(files_, codec_),
          window_(windows_.create(windowWith("主窗口", {"标签1", chrome::kStartButton,
                                                        chrome::kStopButton, chrome::kStatusBar}),
                                  nullptr)) {
        engine::Bindings bindings{};
        bindings[0] = 0x4A;  // key1, attack: J
        bindings[2] = 0x4B;  // key3, jump kick: K
        engine::saveBindings(files_, ini_, bindings);
        only_->set(onlyInOurWindows);
        remap_ = std::make_unique<chrome::RemapMode>(
            engine::RemapServices{input, files_, ini_, nullptr, only_}, *window_,
            chrome::Edition{"Vantorel V2.1版", true});
        remap_->start();
    }
    ~Remapper() { remap_->end(); }

  private:
    platform::IconvGbkCodec codec_;
    fake::MemoryFileSystem files_;
    platform::IniFileStore ini_;
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    engine::SharedPauseFlag only_ = std::make_shared<engine::PauseFlag>();
    std::unique_ptr<chrome::RemapMode> remap_;
};

// Key enhancement on the input thread: macro 1, on the key 0, taps Q W E R T Y U I O P.
class Macros {
  public:
    Macros(gtk::XInputThread& input, std::string delay)
        : window_(windows_.create(
              windowWith("按键增强", {enhancement::kRunButton, enhancement::kStopMacrosButton}),
              nullptr)) {
        const HotkeyValue steps[] = {0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50};
        for (int s = 1; s <= enhancement::kStepsPerMacro; ++s) settings_.step(1, s) = steps[s - 1];
        settings_.delayText = std::move(delay);
        playback_ = std::make_unique<enhancement::KeyEnhancement>(input, *window_, source_);
        playback_->startMacros();
    }

  private:
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    enhancement::EnhancementSettings settings_ = enhancement::EnhancementSettings::initial();
    enhancement::SettingsMacroSource source_{settings_};
    std::unique_ptr<enhancement::KeyEnhancement> playback_;
};

// sxhkd with one binding, J running `xdotool key c`, as players glue the two together.
class HotkeyDaemon {
  public:
    HotkeyDaemon() {
        std::ofstream("/tmp/km-bench-sxhkdrc." + std::to_string(::getpid()))
            << "j\n    xdotool key c\n";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("SHELL", "/bin/sh", 1);
            const std::string config = "/tmp/km-bench-sxhkdrc." + std::to_string(::getppid());
            ::execlp("sxhkd", "sxhkd", "-c", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(milliseconds{700});  // until its grabs are in place
    }
    ~HotkeyDaemon() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::remove(("/tmp/km-bench-sxhkdrc." + std::to_string(::getpid())).c_str());
    }

  private:
    pid_t pid_ = -1;
};

constexpr int kPresses = 300;

// Press `trigger` and time the first key-down of `expected` at the target, kPresses times.
Summary latency(Presser& user, Target& target, const char* trigger, const char* expected,
                milliseconds gap) {
    std::vector<double> spans;
    for (int i = 0; i < kPresses; ++i) {
        target.clear();
        const MonotonicTime sent = user.tap(trigger);
        const auto downs = target.waitForDowns(1, milliseconds{500});
        if (!downs.empty() && downs[0].key == expected)
            spans.push_back(microseconds(downs[0].at - sent));
        std::this_thread::sleep_for(gap);
    }
    return summarise(spans);
}

void latencyRows(Presser& user, Target& target, gtk::XInputThread& input, const char* targetName) {
    const std::string suffix = std::string(", ") + targetName;
    printTableRow("floor: press of C reaches C" + suffix,
                  latency(user, target, "c", "c", milliseconds{3}));
    {
        Remapper remapper(input);
        printTableRow("keymapper: press of J reaches C" + suffix,
                      latency(user, target, "j", "c", milliseconds{3}));
    }
    {
        MinimalRemapper peer;
        printTableRow("minimal remapper (grab + XTest): press of J reaches C" + suffix,
                      latency(user, target, "j", "c", milliseconds{3}));
    }
    {
        HotkeyDaemon daemon;
        printTableRow("sxhkd + xdotool: press of J reaches C" + suffix,
                      latency(user, target, "j", "c", milliseconds{10}));
    }
}

// The option of remapping only in our windows costs a press nothing: off beside on, for the
// remapped and an unmapped key at a window of ours, and a trigger typed into another client's
// window, which the grab replays to it, beside the same key with no remapper.
void onlyInOurWindowRows(Presser& user, gtk::XInputThread& input) {
    XWindowTarget ours(::getpid());
    XWindowTarget other;
    ours.focus();
    for (const bool on : {false, true}) {
        Remapper remapper(input, on);
        const std::string option = on ? "option on" : "option off";
        printTableRow("keymapper, " + option + ": press of J reaches C, our window",
                      latency(user, ours, "j", "c", milliseconds{3}));
        printTableRow("keymapper, " + option + ": unmapped key A reaches A, our window",
                      latency(user, ours, "a", "a", milliseconds{3}));
    }
    other.focus();
    printTableRow("floor: press of J reaches J, another client",
                  latency(user, other, "j", "j", milliseconds{3}));
    {
        Remapper remapper(input, true);
        printTableRow("keymapper, option on: J replayed to another client",
                      latency(user, other, "j", "j", milliseconds{3}));
    }
}

// The moments the keys of one sequence reach the X window, counted from its first key, minus
// the moments the sequence asks for.
std::vector<double> pauseErrors(Presser& user, Target& target, const char* trigger,
                                const std::vector<milliseconds>& ideal, int repetitions) {
    std::vector<double> errors;
    const milliseconds last = ideal.back();
    for (int r = 0; r < repetitions; ++r) {
        target.clear();
        user.tap(trigger);
        const auto downs = target.waitForDowns(ideal.size(), last + milliseconds{1000});
        if (downs.size() != ideal.size()) continue;
        for (std::size_t i = 1; i < ideal.size(); ++i)
            errors.push_back(microseconds(downs[i].at - downs[0].at - ideal[i]));
        std::this_thread::sleep_for(milliseconds{20});
    }
    return errors;
}

void pauseRows(Presser& user, Target& window, gtk::XInputThread& input) {
    {
        Remapper remapper(input);
        printTableRow(
            "jump kick (X, C +50, C +350 ms)",
            summarise(pauseErrors(user, window, "k",
                                  {milliseconds{0}, milliseconds{50}, milliseconds{350}}, 100)));
    }
    for (int delay : {1, 10, 100}) {
        Macros macros(input, std::to_string(delay));
        std::vector<milliseconds> ideal;
        for (int s = 0; s < 10; ++s) ideal.push_back(milliseconds{s * delay});
        const int repetitions = delay == 100 ? 20 : 60;
        printTableRow("ten-step macro, delay " + std::to_string(delay) + " ms",
                      summarise(pauseErrors(user, window, "0", ideal, repetitions)));
    }
}

// The longest gap between ticks of a 1 ms GLib timeout beyond its period, in each 150 ms window
// that starts with the press of a ten-step macro (10 ms delay) played on the input thread, and,
// for the floor, in windows where nothing plays.
struct StallProbe {
    gint64 last = 0;
    gint64 longest = 0;
};

Summary longestStalls(GMainContext* context, Presser* user, int playbacks) {
    StallProbe probe;
    GSource* tick = g_timeout_source_new(1);
    g_source_set_callback(
        tick,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<StallProbe*>(data);
            const gint64 now = g_get_monotonic_time();
            if (p->last != 0) p->longest = std::max(p->longest, now - p->last);
            p->last = now;
            return G_SOURCE_CONTINUE;
        },
        &probe, nullptr);
    g_source_attach(tick, context);
    std::vector<double> stalls;
    for (int i = 0; i < playbacks; ++i) {
        if (user != nullptr) user->tap("0");
        probe.last = 0;
        probe.longest = 0;
        const gint64 end = g_get_monotonic_time() + 150'000;
        while (g_get_monotonic_time() < end) g_main_context_iteration(context, TRUE);
        stalls.push_back(static_cast<double>(probe.longest - 1000));
    }
    g_source_destroy(tick);
    g_source_unref(tick);
    return summarise(stalls);
}

void stallRows(Presser& user, gtk::XInputThread& input) {
    GMainContext* context = g_main_context_default();
    printTableRow("longest stall per 150 ms, idle (floor)", longestStalls(context, nullptr, 40));
    Macros macros(input, "10");
    printTableRow("longest stall per 150 ms, ten-step macro playing",
                  longestStalls(context, &user, 40));
}

int run(const std::string& pageTarget, const std::string& only) {
    auto input = gtk::XInputThread::start();
    if (!input) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    Presser user;
    if (only == "timeline") {
        std::printf(
            "== pause errors at a page of this process, from the combination's first key\n");
        printTableHeader("sequence");
        timelineRows(user, *input);
        return 0;
    }
    XWindowTarget window;
    std::printf("== end-to-end latency, XTest press to the key's arrival (%d presses each)\n",
                kPresses);
    printTableHeader("span");
    latencyRows(user, window, *input, "X window");
    {
        PageProcess page(pageTarget);
        if (page.ready()) latencyRows(user, page, *input, "WebKitGTK page");
    }
    std::printf("\n== only in our window: the option off beside on (%d presses each)\n", kPresses);
    printTableHeader("span");
    onlyInOurWindowRows(user, *input);
    window.focus();
    std::printf("\n== pause errors at the X window, from the sequence's first key\n");
    printTableHeader("sequence");
    pauseRows(user, window, *input);
    std::printf("\n== pause errors at a page of this process, from the combination's first key\n");
    printTableHeader("sequence");
    timelineRows(user, *input);
    std::printf("\n== GTK main loop of the user-interface thread (stall beyond its 1 ms tick)\n");
    printTableHeader("loop");
    stallRows(user, *input);
    return 0;
}

}  // namespace
}  // namespace km::bench::x11

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const std::string pageTarget = argc > 1 ? argv[1] : "";
    // "timeline" as the second argument: only the rows of the timeline window.
    const std::string only = argc > 2 ? argv[2] : "";
    return km::bench::x11::run(pageTarget, only);
}

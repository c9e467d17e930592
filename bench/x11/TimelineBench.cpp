// The window 按键时间线 shares the user-interface thread with the game pane: its pictures must
// not move the keys at the page. A page of this process, in a window of the program's own GTK
// backend, hears its keys through the pane's script as the program does; remap mode and key
// enhancement tell the timeline of each combination through the UI thread's task queue.
#include "bench/x11/TimelineBench.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Summary.h"
#include "chrome/RemapMode.h"
#include "engine/BindingSlots.h"
#include "enhancement/MacroPlayback.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/MemoryFileSystem.h"
#include "platform/gtk/window/GtkDesktop.h"
#include "platform/gtk/window/GtkUiTasks.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/TimerfdScheduler.h"
#include "timeline/KeyTimelineWindow.h"

// Last: Xlib names macros (Status, Window) that the program's headers use as names.
// clang-format off
#include <gdk/gdkx.h>
// clang-format on

namespace km::bench::x11 {
namespace {

using platform::MonotonicTime;
using std::chrono::milliseconds;

constexpr char kPane[] = "页";

platform::WindowSpec specNamed(const char* name) {
    platform::WindowSpec spec;
    spec.name = name;
    return spec;
}

GtkWidget* findWebView(GtkWidget* widget) {
    if (g_str_has_prefix(G_OBJECT_TYPE_NAME(widget), "WebKitWebView")) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
        found = findWebView(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

void pumpFor(milliseconds span) {
    const MonotonicTime end = monotonicNow() + span;
    while (monotonicNow() < end) g_main_context_iteration(nullptr, FALSE);
}

// The program's services on this thread, with a window holding one browser pane, and the
// timeline beside it.
class InProcessPage {
  public:
    explicit InProcessPage(gtk::XInputThread& input)
        : ini_(files_, codec_),
          platform_{input, scheduler_, files_, ini_, windows_, desktop_, ui_},
          timeline_(platform_, nullptr) {
        source_ = g_unix_fd_add(
            scheduler_.fd(), G_IO_IN,
            [](gint, GIOCondition, gpointer data) -> gboolean {
                static_cast<platform::TimerfdScheduler*>(data)->runDue();
                return G_SOURCE_CONTINUE;
            },
            &scheduler_);
        const std::string page = "/tmp/km-bench-timeline-" + std::to_string(::getpid()) + ".html";
        std::ofstream(page) << "<!doctype html><body style='background:#246'>timeline bench";
        platform::WindowSpec spec;
        spec.name = "bench.page";
        spec.caption = "timeline bench page";
        spec.frame = platform::Frame::FixedMain;
        spec.outerSize = {420, 320};
        spec.units = {platform::unit(kPane, platform::UnitKind::BrowserPane, {0, 0, 400, 300},
                                     "file://" + page)};
        window_ = windows_.create(spec, nullptr);
        window_->onPageKey(kPane, [this](const platform::PageKey& key) {
            timeline_.pageKey(key);
            if (key.down) downs_.push_back({key.at, monotonicNow()});
        });
        window_->show();
        pumpFor(milliseconds{1500});
        std::remove(page.c_str());
    }
    ~InProcessPage() { g_source_remove(source_); }

    platform::Platform& platform() { return platform_; }
    engine::PlanListener plans() const { return timeline_.planListener(); }

    void openTimeline(bool open) {
        if (open) {
            timeline_.open();
        } else if (timeline_.window() != nullptr) {
            timeline_.window()->hide();
        }
        pumpFor(milliseconds{300});
        focusPane();
    }
    // The key-downs' moments at the page, counted from the first, less the plan's: on the page's
    // clock (whole milliseconds in WebKitGTK) and as their messages reached this process.
    struct Errors {
        std::vector<double> page;
        std::vector<double> reached;
    };
    Errors errorsOf(Presser& user, const char* trigger, const std::vector<milliseconds>& ideal) {
        downs_.clear();
        user.tap(trigger);
        const MonotonicTime deadline = monotonicNow() + ideal.back() + milliseconds{1000};
        while (downs_.size() < ideal.size() && monotonicNow() < deadline)
            g_main_context_iteration(nullptr, FALSE);
        pumpFor(milliseconds{600});  // the timeline's picture, drawn once the combination is over
        Errors errors;
        if (downs_.size() != ideal.size()) return errors;
        const auto us = [](MonotonicTime span) {
            return std::chrono::duration<double, std::micro>(span).count();
        };
        for (std::size_t i = 1; i < ideal.size(); ++i) {
            errors.page.push_back(us(downs_[i].atPage - downs_[0].atPage - ideal[i]));
            errors.reached.push_back(us(downs_[i].reachedUs - downs_[0].reachedUs - ideal[i]));
        }
        return errors;
    }

  private:
    void focusPane() {
        GdkWindow* gdk = gdk_x11_window_lookup_for_display(
            gdk_display_get_default(), static_cast<::Window>(window_->handle().value));
        gpointer toplevel = nullptr;
        if (gdk != nullptr) gdk_window_get_user_data(gdk, &toplevel);
        if (toplevel == nullptr) return;
        gtk_window_present(GTK_WINDOW(toplevel));
        if (GtkWidget* view = findWebView(GTK_WIDGET(toplevel))) gtk_widget_grab_focus(view);
        gdk_window_focus(gdk, GDK_CURRENT_TIME);
        pumpFor(milliseconds{300});
    }

    platform::TimerfdScheduler scheduler_;
    fake::MemoryFileSystem files_;
    platform::IconvGbkCodec codec_;
    platform::IniFileStore ini_;
    gtk::GtkWindowSystem windows_;
    gtk::GtkDesktop desktop_;
    gtk::GtkUiTasks ui_;
    platform::Platform platform_;
    timeline::KeyTimelineWindow timeline_;
    std::unique_ptr<platform::Window> window_;
    struct Down {
        MonotonicTime atPage;     // the page's own clock, as the timeline shows it
        MonotonicTime reachedUs;  // when its message reached this process
    };
    std::vector<Down> downs_;
    guint source_ = 0;
};

// Remap mode (K: the jump kick) and key enhancement (0: ten steps at 50 ms), both telling the
// timeline of what they start.
class Combinations {
  public:
    Combinations(gtk::XInputThread& input, const engine::PlanListener& plans)
        : ini_(files_, codec_) {
        engine::Bindings bindings{};
        bindings[2] = 0x4B;  // key3, jump kick: K
        engine::saveBindings(files_, ini_, bindings);
        mainWindow_ = windows_.create(specNamed("主窗口"), nullptr);
        remap_ = std::make_unique<chrome::RemapMode>(
            engine::RemapServices{input, files_, ini_, nullptr, nullptr, plans}, *mainWindow_,
            chrome::Edition{"Vantorel V2.1版", true});
        remap_->start();
        const HotkeyValue steps[] = {0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50};
        for (int s = 1; s <= enhancement::kStepsPerMacro; ++s) settings_.step(1, s) = steps[s - 1];
        settings_.delayText = "50";
        macroWindow_ = windows_.create(specNamed("按键增强"), nullptr);
        macros_ = std::make_unique<enhancement::KeyEnhancement>(input, *macroWindow_, source_,
                                                                engine::PressOptions{}, plans);
        macros_->startMacros();
    }
    ~Combinations() {
        macros_->end();
        remap_->end();
    }

  private:
    platform::IconvGbkCodec codec_;
    fake::MemoryFileSystem files_;
    platform::IniFileStore ini_;
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> mainWindow_;
    std::unique_ptr<platform::Window> macroWindow_;
    std::unique_ptr<chrome::RemapMode> remap_;
    enhancement::EnhancementSettings settings_ = enhancement::EnhancementSettings::initial();
    enhancement::SettingsMacroSource source_{settings_};
    std::unique_ptr<enhancement::KeyEnhancement> macros_;
};

}  // namespace

void timelineRows(Presser& user, gtk::XInputThread& input) {
    InProcessPage page(input);
    Combinations combinations(input, page.plans());
    const std::vector<milliseconds> jumpKick{milliseconds{0}, milliseconds{50}, milliseconds{350}};
    std::vector<milliseconds> macro;
    for (int s = 0; s < 10; ++s) macro.push_back(milliseconds{s * 50});
    // [open][jump kick, macro][page clock, reached this process]
    std::vector<double> errors[2][2][2];
    const auto add = [](std::vector<double>(&into)[2], const InProcessPage::Errors& found) {
        into[0].insert(into[0].end(), found.page.begin(), found.page.end());
        into[1].insert(into[1].end(), found.reached.begin(), found.reached.end());
    };
    for (int round = 0; round < 20; ++round) {
        for (int open = 0; open < 2; ++open) {
            page.openTimeline(open == 1);
            for (int repeat = 0; repeat < 2; ++repeat) {
                add(errors[open][0], page.errorsOf(user, "k", jumpKick));
                add(errors[open][1], page.errorsOf(user, "0", macro));
            }
        }
    }
    const char* sequence[] = {"jump kick", "ten-step macro 50 ms"};
    const char* clock[] = {"page clock", "reached us"};
    const char* state[] = {"closed", "open"};
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 2; ++c)
            for (int open = 0; open < 2; ++open)
                printTableRow(
                    std::string(sequence[s]) + ", " + clock[c] + ", timeline " + state[open],
                    summarise(errors[open][s][c]));
}

}  // namespace km::bench::x11

#include "timeline/KeyTimelineWindow.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "timeline/TimelineDrawing.h"

namespace km::timeline {
namespace {

// For the end-to-end runs, which cannot read a drawing: with KM_TIMELINE_ECHO set, each picture
// the window draws also goes to standard error as the lines it lists. Nothing goes to a file.
void echoLines(const TimelineView& view) {
    static const bool echo = std::getenv("KM_TIMELINE_ECHO") != nullptr;
    if (!echo || !view.hasCombination) return;
    std::fprintf(stderr, "timeline: %zu lines\n", view.lines.size());
    for (const StepLine& line : view.lines)
        std::fprintf(stderr, "timeline| %s\n", stepLineText(line).c_str());
    std::fflush(stderr);
}

// A moment after the last key the window can keep, for its message to reach this process.
constexpr std::chrono::milliseconds kArrivalMargin{50};

}  // namespace

// What a posted plan reaches: the window object while it lives. Tasks hold it weakly, so a
// plan posted as the program ends finds nobody and is dropped.
struct KeyTimelineWindow::Inbox {
    KeyTimelineWindow* owner;
};

KeyTimelineWindow::KeyTimelineWindow(platform::Platform& platform, const platform::Window* owner)
    : platform_(platform), owner_(owner), inbox_(std::make_shared<Inbox>(Inbox{this})) {}

KeyTimelineWindow::~KeyTimelineWindow() {
    inbox_->owner = nullptr;
    if (pendingRedraw_ != 0) platform_.scheduler.cancel(pendingRedraw_);
    destroy();
}

engine::PlanListener KeyTimelineWindow::planListener() const {
    return
        [&ui = platform_.ui, inbox = std::weak_ptr<Inbox>(inbox_)](engine::CombinationPlan plan) {
            ui.post([inbox, plan = std::move(plan)]() mutable {
                const std::shared_ptr<Inbox> alive = inbox.lock();
                if (alive && alive->owner != nullptr) alive->owner->started(std::move(plan));
            });
        };
}

// The picture is drawn once the combination is over, not while it plays: the page that receives
// its keys lives on this thread, and nothing of ours may come between a key and the page.
void KeyTimelineWindow::started(engine::CombinationPlan plan) {
    timeline_.start(std::move(plan));
    if (pendingRedraw_ != 0) platform_.scheduler.cancel(pendingRedraw_);
    pendingRedraw_ = 0;
    redrawAt(timeline_.ends() + kArrivalMargin);
}

// A key that came in after the picture was drawn: drawn again a moment later, with whatever
// else comes meanwhile.
void KeyTimelineWindow::pageKey(const platform::PageKey& key) {
    if (timeline_.receive(key) && pendingRedraw_ == 0)
        redrawAt(platform_.scheduler.now() + kArrivalMargin);
}

void KeyTimelineWindow::redrawAt(platform::MonotonicTime when) {
    pendingRedraw_ = platform_.scheduler.callAt(when, [this] {
        pendingRedraw_ = 0;
        redraw();
    });
}

void KeyTimelineWindow::open() {
    if (!window_ || window_->isDestroyed()) {
        window_ = platform_.windows.create(keyTimelineWindowSpec(), owner_);
        // Closing only hides it: it opens again where the player left it.
        window_->on("", platform::Event::CloseRequested, [this](std::int32_t) { window_->hide(); });
        moveToBottomLeft();
    }
    window_->show();
    redraw();
}

// Clear of the game, which fills the middle of the screen, and of the key enhancement window in
// the bottom right corner.
void KeyTimelineWindow::moveToBottomLeft() {
    const platform::Rect area = platform_.desktop.workArea();
    platform::Rect place = window_->bounds("");
    place.left = area.left;
    place.top = area.top + area.height - place.height;
    window_->setBounds("", place);
}

void KeyTimelineWindow::destroy() {
    if (window_ && !window_->isDestroyed()) window_->destroy();
}

void KeyTimelineWindow::redraw() {
    if (!window_ || window_->isDestroyed() || !window_->isVisible()) return;
    const platform::Rect plot = window_->bounds(kTimelinePlot);
    const TimelineView view = timeline_.view();
    window_->setDrawing(kTimelinePlot, drawTimeline(view, {plot.width, plot.height}));
    echoLines(view);
}

}  // namespace km::timeline

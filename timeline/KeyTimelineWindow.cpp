#include "timeline/KeyTimelineWindow.h"

#include <utility>

#include "timeline/TimelineDrawing.h"

namespace km::timeline {

// What a posted plan reaches: the window object while it lives. Tasks hold it weakly, so a
// plan posted as the program ends finds nobody and is dropped.
struct KeyTimelineWindow::Inbox {
    KeyTimelineWindow* owner;
};

KeyTimelineWindow::KeyTimelineWindow(platform::Platform& platform, const platform::Window* owner)
    : platform_(platform), owner_(owner), inbox_(std::make_shared<Inbox>(Inbox{this})) {}

KeyTimelineWindow::~KeyTimelineWindow() {
    inbox_->owner = nullptr;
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

void KeyTimelineWindow::started(engine::CombinationPlan plan) {
    timeline_.start(std::move(plan));
    redraw();
}

void KeyTimelineWindow::pageKey(const platform::PageKey& key) {
    if (timeline_.receive(key)) redraw();
}

void KeyTimelineWindow::open() {
    if (!window_ || window_->isDestroyed()) {
        window_ = platform_.windows.create(keyTimelineWindowSpec(), owner_);
        // Closing only hides it: it opens again where the player left it.
        window_->on("", platform::Event::CloseRequested, [this](std::int32_t) { window_->hide(); });
    }
    window_->show();
    redraw();
}

void KeyTimelineWindow::destroy() {
    if (window_ && !window_->isDestroyed()) window_->destroy();
}

void KeyTimelineWindow::redraw() {
    if (!window_ || window_->isDestroyed() || !window_->isVisible()) return;
    const platform::Rect plot = window_->bounds(kTimelinePlot);
    window_->setDrawing(kTimelinePlot, drawTimeline(timeline_.view(), {plot.width, plot.height}));
}

}  // namespace km::timeline

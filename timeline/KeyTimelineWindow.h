#pragma once

#include <memory>

#include "engine/CombinationPlan.h"
#include "platform/Platform.h"
#include "timeline/KeyTimeline.h"

namespace km::timeline {

inline constexpr char kTimelineWindowName[] = "timeline.window";
inline constexpr char kTimelineCaption[] = "按键时间线";
inline constexpr char kTimelineMenuItem[] = "按键时间线";
inline constexpr char kTimelineShortcut[] = "F9";
inline constexpr char kTimelinePlot[] = "时间线";

const platform::WindowSpec& keyTimelineWindowSpec();

// The window "按键时间线": what the game page received of the last combination, beside what was
// planned. It hears every combination as it starts, from the input thread by way of the
// user-interface thread's task queue, whether or not the window is open, and keeps only the
// last one; the window, modeless, shows it when opened and follows it while open.
class KeyTimelineWindow {
  public:
    KeyTimelineWindow(platform::Platform& platform, const platform::Window* owner);
    ~KeyTimelineWindow();
    KeyTimelineWindow(const KeyTimelineWindow&) = delete;
    KeyTimelineWindow& operator=(const KeyTimelineWindow&) = delete;

    // For remap mode and key enhancement: called on the input thread, it posts the plan to the
    // user-interface thread and returns. Safe to call after this object is gone.
    engine::PlanListener planListener() const;
    // A key event the game pane's page received.
    void pageKey(const platform::PageKey& key);
    // Shows the window (made on first use) with the last combination.
    void open();
    // At exit, with its owner.
    void destroy();

    platform::Window* window() const { return window_.get(); }
    const KeyTimeline& timeline() const { return timeline_; }

  private:
    struct Inbox;
    void started(engine::CombinationPlan plan);
    void redraw();
    void redrawAt(platform::MonotonicTime when);
    void moveToBottomLeft();

    platform::Platform& platform_;
    const platform::Window* owner_;
    KeyTimeline timeline_;
    std::unique_ptr<platform::Window> window_;
    std::shared_ptr<Inbox> inbox_;
    platform::TimerId pendingRedraw_ = 0;
};

}  // namespace km::timeline

#include "timeline/KeyTimelineWindow.h"

namespace km::timeline {

// A small tool window with one drawing box over its whole client area (the outer 480 x 260
// less the narrow title bar and the border).
const platform::WindowSpec& keyTimelineWindowSpec() {
    static const platform::WindowSpec spec = [] {
        platform::WindowSpec window;
        window.name = kTimelineWindowName;
        window.caption = kTimelineCaption;
        window.frame = platform::Frame::FixedTool;
        window.outerSize = {480, 260};
        window.taskbarButton = false;
        window.units = {
            platform::unit(kTimelinePlot, platform::UnitKind::DrawingBox, {0, 0, 474, 234}),
        };
        return window;
    }();
    return spec;
}

}  // namespace km::timeline

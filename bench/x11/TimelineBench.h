#pragma once

#include "bench/x11/BenchClients.h"
#include "platform/gtk/x11/XInputThread.h"

namespace km::bench::x11 {

// The pause errors at a WebKitGTK page of this process, as the game pane is, with the window
// 按键时间线 closed and open, interleaved in one run: the jump kick and a ten-step macro at 50 ms.
void timelineRows(Presser& user, gtk::XInputThread& input);

}  // namespace km::bench::x11

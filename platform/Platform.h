#pragma once

#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/InputThread.h"
#include "platform/Scheduler.h"
#include "platform/UiTasks.h"
#include "platform/Window.h"

namespace km::platform {

// Everything a subsystem may ask of the operating system, wired once by each program's entry
// point (or by a test) and handed down by reference.
struct Platform {
    InputThread& input;
    Scheduler& scheduler;
    FileSystem& files;
    IniStore& ini;
    WindowSystem& windows;
    Desktop& desktop;
    UiTasks& ui;  // the one service any thread may call
};

}  // namespace km::platform

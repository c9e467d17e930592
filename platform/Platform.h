#pragma once

#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Hotkeys.h"
#include "platform/IniStore.h"
#include "platform/KeySynthesis.h"
#include "platform/Scheduler.h"
#include "platform/Window.h"

namespace km::platform {

// Everything a subsystem may ask of the operating system, wired once by each program's entry
// point (or by a test) and handed down by reference.
struct Platform {
    HotkeyService& hotkeys;
    KeySynthesizer& keys;
    Scheduler& scheduler;
    FileSystem& files;
    IniStore& ini;
    WindowSystem& windows;
    Desktop& desktop;
};

}  // namespace km::platform

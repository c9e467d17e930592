#pragma once

#include "platform/Platform.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeInput.h"
#include "platform/fake/FakeScheduler.h"
#include "platform/fake/FakeUiTasks.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/MemoryFileSystem.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"

namespace km::fake {

// A whole pretend desktop for tests: virtual clock, keyboard, in-memory files with the real INI
// store on top, windows and desktop services, wired the way a program's entry point wires the
// real ones.
struct FakePlatform {
    FakeScheduler scheduler;
    FakeInput input{scheduler};
    MemoryFileSystem files;
    platform::IconvGbkCodec codec;
    platform::IniFileStore ini{files, codec};
    FakeWindowSystem windows;
    FakeDesktop desktop;
    FakeUiTasks ui;
    platform::Platform platform{input, scheduler, files, ini, windows, desktop, ui};

    FakePlatform() = default;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;
};

}  // namespace km::fake

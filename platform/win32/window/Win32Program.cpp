#include <windows.h>
#include <ole2.h>

#include "platform/Program.h"
#include "platform/ini/IniFileStore.h"
#include "platform/win32/services/BrowserEmulation.h"
#include "platform/win32/services/Win32Desktop.h"
#include "platform/win32/services/Win32FileSystem.h"
#include "platform/win32/services/Win32InputThread.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "platform/win32/window/Win32WindowSystem.h"

namespace km::platform {

int runProgram(ProgramMain program, const ProgramStart&) {
    // Browser panes are COM controls that want a single-threaded apartment with OLE.
    const HRESULT ole = OleInitialize(nullptr);
    int result = 0;
    {
        win32::Win32FileSystem files;
        win32::Win32TextCodec codec;
        IniFileStore ini(files, codec);
        win32::Win32Scheduler scheduler;
        win32::Win32InputThread input;
        win32::Win32WindowSystem windows;
        win32::Win32Desktop desktop;
        Platform platform{input, scheduler, files, ini, windows, desktop};
        result = program(platform);
    }
    // The browser controls are gone with the windows: the setting they read can go too.
    win32::releaseBrowserEmulation();
    if (SUCCEEDED(ole)) OleUninitialize();
    return result;
}

}  // namespace km::platform

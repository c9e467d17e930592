#include "platform/win32/window/Win32Program.h"

#include <windows.h>
#include <ole2.h>

#include "platform/ini/IniFileStore.h"
#include "platform/win32/services/Win32Desktop.h"
#include "platform/win32/services/Win32FileSystem.h"
#include "platform/win32/services/Win32Hotkeys.h"
#include "platform/win32/services/Win32KeySynthesizer.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "platform/win32/window/Win32WindowSystem.h"

namespace km::win32 {

int runProgram(ProgramMain program) {
    // Browser panes are COM controls that want a single-threaded apartment with OLE.
    const HRESULT ole = OleInitialize(nullptr);
    int result = 0;
    {
        Win32FileSystem files;
        Win32TextCodec codec;
        platform::IniFileStore ini(files, codec);
        Win32Scheduler scheduler;
        Win32Hotkeys hotkeys;
        Win32KeySynthesizer keys;
        Win32WindowSystem windows;
        Win32Desktop desktop;
        platform::Platform platform{hotkeys, keys, scheduler, files, ini, windows, desktop};
        result = program(platform);
    }
    if (SUCCEEDED(ole)) OleUninitialize();
    return result;
}

}  // namespace km::win32

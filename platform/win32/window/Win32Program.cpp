#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Program.h"
#include "platform/core/GamePage.h"
#include "platform/ini/IniFileStore.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/services/BrowserEmulation.h"
#include "platform/win32/services/Win32Desktop.h"
#include "platform/win32/services/Win32FileSystem.h"
#include "platform/win32/services/Win32InputThread.h"
#include "platform/win32/services/Win32Scheduler.h"
#include "platform/win32/services/Win32TextCodec.h"
#include "platform/win32/services/Win32UiTasks.h"
#include "platform/win32/window/Win32WindowSystem.h"

namespace km::platform {
namespace {

// The arguments after the program's name, from the wide command line: main's argv holds them in
// the ANSI code page, which cannot spell every folder a local copy of the game may lie in.
std::vector<std::string> commandLineArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    if (arguments == nullptr) return result;
    for (int index = 1; index < count; ++index) result.push_back(win32::toUtf8(arguments[index]));
    LocalFree(arguments);
    return result;
}

// "--game-page URL" (or "--game-page=URL") points the game pane at another page, wherever the
// program loads its game.
void applyGamePageOption(const ProgramStart& start) {
    const std::optional<std::string> page = gamePageOption(commandLineArguments());
    if (!page) return;
    for (const char* address : start.gamePages) redirectAddress(address, *page);
}

}  // namespace

int runProgram(ProgramMain program, const ProgramStart& start) {
    applyGamePageOption(start);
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
        win32::Win32UiTasks ui;
        Platform platform{input, scheduler, files, ini, windows, desktop, ui};
        result = program(platform);
    }
    // The browser controls are gone with the windows: the setting they read can go too.
    win32::releaseBrowserEmulation();
    if (SUCCEEDED(ole)) OleUninitialize();
    return result;
}

}  // namespace km::platform

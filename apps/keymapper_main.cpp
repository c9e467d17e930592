#include "platform/win32/window/Win32Program.h"
#include "shell/KeymapperApp.h"

int main() {
    return km::win32::runProgram(km::shell::runKeymapper);
}

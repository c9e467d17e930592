#include "classic/ClassicApp.h"
#include "platform/win32/window/Win32Program.h"

int main() {
    return km::win32::runProgram(km::classic::runKeymapperClassic);
}

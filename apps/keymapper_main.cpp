#include "platform/Program.h"
#include "shell/KeymapperApp.h"

int main() {
    return km::platform::runProgram(km::shell::runKeymapper);
}

#include "platform/Program.h"
#include "shell/KeymapperApp.h"
#include "shell/WebAddresses.h"

int main(int argc, char** argv) {
    return km::platform::runProgram(km::shell::runKeymapper, {argc, argv, {km::shell::kGamePage}});
}

#pragma once

#include "platform/Platform.h"

namespace km::platform {

using ProgramMain = int (*)(Platform& platform);

// What an entry point knows besides its program: the command line, and the address of the
// program's game pane, which the option "--game-page URL" replaces for that pane's every
// navigation (for tests and for players who keep the game elsewhere). The address constants of
// the program stay as they are. A backend without the option ignores it.
struct ProgramStart {
    int argc = 0;
    char** argv = nullptr;
    const char* gamePage = nullptr;
};

// Builds the backend the program is linked with (each backend defines this function once), hands
// it to the program and tears it down in reverse order when the program returns. The only thing
// an entry point in apps/ needs.
int runProgram(ProgramMain program, const ProgramStart& start);

}  // namespace km::platform

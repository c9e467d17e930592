#pragma once

#include <vector>

#include "platform/Platform.h"

namespace km::platform {

using ProgramMain = int (*)(Platform& platform);

// What an entry point knows besides its program: the command line, and the addresses of the
// program's game (the start page of its game pane and every page it loads there), each of which
// the option "--game-page URL" replaces wherever the program loads it (for tests and for
// players who keep the game elsewhere). The address constants of the program stay as they are.
struct ProgramStart {
    int argc = 0;
    char** argv = nullptr;
    std::vector<const char*> gamePages;
};

// Builds the backend the program is linked with (each backend defines this function once), hands
// it to the program and tears it down in reverse order when the program returns. The only thing
// an entry point in apps/ needs.
int runProgram(ProgramMain program, const ProgramStart& start);

}  // namespace km::platform

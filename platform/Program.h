#pragma once

#include "platform/Platform.h"

namespace km::platform {

using ProgramMain = int (*)(Platform& platform);

// Builds the backend the program is linked with (each backend defines this function once), hands
// it to the program and tears it down in reverse order when the program returns. The only thing
// an entry point in apps/ needs.
int runProgram(ProgramMain program);

}  // namespace km::platform

#pragma once

#include "platform/Platform.h"

namespace km::win32 {

using ProgramMain = int (*)(platform::Platform& platform);

// Builds the Windows backend once, hands it to the program and tears it down in reverse order
// when the program returns. The only thing an entry point in apps/ needs.
int runProgram(ProgramMain program);

}  // namespace km::win32

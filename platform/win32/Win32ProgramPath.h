#pragma once

#include <string>

namespace km::win32 {

// The full path of this program's own file (as the system started it), empty when the system
// cannot tell. Paths longer than MAX_PATH are read whole.
std::wstring programPath();

}  // namespace km::win32

#include "platform/win32/controls/ComHelpers.h"

namespace km::win32 {

bool oleReady() {
    static const bool ready = SUCCEEDED(OleInitialize(nullptr));
    return ready;
}

}  // namespace km::win32

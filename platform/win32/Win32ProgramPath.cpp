#include "platform/win32/Win32ProgramPath.h"

#include <windows.h>

namespace km::win32 {

std::wstring programPath() {
    // The call cuts a path that does not fit and then fills the whole buffer, so a result as
    // long as the buffer asks for a larger one.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace km::win32

#include "platform/win32/services/BrowserEmulation.h"

#include <windows.h>

#include <string>

#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

// The value is named after the program's file name alone ("keymapper.exe").
std::wstring programFileName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

Status writeBrowserEmulation() {
    const std::wstring name = programFileName();
    if (name.empty()) return Status::failure("the program's file name is unknown");
    HKEY key = nullptr;
    LSTATUS result = RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0,
                                     KEY_SET_VALUE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS)
        return Status::failure(systemErrorText(static_cast<unsigned long>(result)));
    const DWORD mode = kBrowserEmulationMode;
    result = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode),
                            sizeof(mode));
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return Status::failure(systemErrorText(static_cast<unsigned long>(result)));
    return Status::success();
}

}  // namespace

Status ensureBrowserEmulation() {
    static const Status written = writeBrowserEmulation();
    return written;
}

}  // namespace km::win32

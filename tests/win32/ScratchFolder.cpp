#include "tests/win32/ScratchFolder.h"

#include <windows.h>

namespace km::win32test {

ScratchFolder::ScratchFolder(std::wstring_view prefix) {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) return;
    path_ = std::wstring(temp, length) + std::wstring(prefix) + L"-" +
            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
    created_ = CreateDirectoryW(path_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    for (const std::wstring& name : names()) {
        const std::wstring path = pathOf(name);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(path_.c_str());
}

std::wstring ScratchFolder::pathOf(std::wstring_view name) const {
    return path_ + L"\\" + std::wstring(name);
}

std::set<std::wstring> ScratchFolder::names() const {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pathOf(L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

}  // namespace km::win32test

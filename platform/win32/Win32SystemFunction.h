#pragma once

#include <windows.h>

#include <cstring>

namespace km::win32 {

// A function of a system DLL that not every Windows version has, looked up at run time:
// nullptr when the DLL is not loaded or lacks it. `Function` is the function's pointer type.
template <typename Function>
Function systemFunction(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    const FARPROC address = GetProcAddress(module, name);
    // GetProcAddress returns one generic pointer type for every function.
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(address));
    std::memcpy(&function, &address, sizeof(function));
    return function;
}

}  // namespace km::win32

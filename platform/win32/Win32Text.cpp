#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace km::win32 {
namespace {

// The conversion APIs count in int; longer texts are cut rather than wrapped around.
int clampedLength(std::size_t size) {
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(size < kMax ? size : kMax);
}

// The errors a save or a read meets, in the program's own words.
const char* knownErrorText(unsigned long errorCode) {
    switch (errorCode) {
        case ERROR_FILE_NOT_FOUND:
            return "文件不存在";
        case ERROR_PATH_NOT_FOUND:
            return "目录不存在";
        case ERROR_ACCESS_DENIED:
            return "没有权限";
        case ERROR_WRITE_PROTECT:
            return "磁盘有写保护";
        case ERROR_NOT_READY:
            return "设备未就绪";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "文件正被其他程序使用";
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return "磁盘空间不足";
        case ERROR_NOT_ENOUGH_QUOTA:
            return "超出磁盘配额";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "文件已存在";
        case ERROR_INVALID_NAME:
            return "文件名无效";
        case ERROR_FILENAME_EXCED_RANGE:
            return "路径太长";
        case ERROR_DIRECTORY:
            return "这是一个文件夹";
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
            return "输入输出错误";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "内存不足";
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
            return "无法替换原来的文件";
        case ERROR_BAD_NETPATH:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
            return "网络路径不可用";
        default:
            return nullptr;
    }
}

}  // namespace

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int inLength = clampedLength(utf8.size());
    const int outLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    if (outLength <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(outLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), outLength);
    return wide;
}

std::string toUtf8(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int inLength = clampedLength(utf16.size());
    const int outLength =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (outLength <= 0) return {};
    std::string utf8(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, utf8.data(), outLength, nullptr,
                        nullptr);
    return utf8;
}

std::string systemErrorText(unsigned long errorCode) {
    if (const char* known = knownErrorText(errorCode)) return known;
    // In Chinese or not at all: an English text would reach the player where a Chinese system
    // lacks the code's text, and under a system of another language.
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, errorCode, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    const bool chinese =
        std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x2E80; });
    if (!chinese) return "系统错误（代码 " + std::to_string(errorCode) + "）";
    return toUtf8(text);
}

}  // namespace km::win32

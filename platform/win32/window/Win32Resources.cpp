#include "platform/win32/window/Win32Resources.h"

#include <array>

#include "platform/win32/resources/ResourceIds.h"

namespace km::win32 {
namespace {

struct PictureName {
    std::string_view name;
    const wchar_t* resource;
};

constexpr std::array kPictures{
    PictureName{"tab", L"TAB"},
    PictureName{"picture1", L"PICTURE1"},
    PictureName{"picture2", L"PICTURE2"},
};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

HBITMAP loadPicture(std::string_view name) {
    for (const PictureName& picture : kPictures) {
        if (!sameName(picture.name, name)) continue;
        // A DIB section keeps the colours exact whatever the display depth.
        return static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), picture.resource,
                                               IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    }
    return nullptr;
}

HICON loadIcon(std::string_view name, int pixelSize) {
    return sameName(name, "app") ? loadAppIcon(pixelSize) : nullptr;
}

HICON loadAppIcon(int pixelSize) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP),
                                         IMAGE_ICON, pixelSize, pixelSize, LR_DEFAULTCOLOR));
}

}  // namespace km::win32

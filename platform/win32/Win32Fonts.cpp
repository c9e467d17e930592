#include "platform/win32/Win32Fonts.h"

#include <array>
#include <map>

#include "platform/win32/Win32Dpi.h"
#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

constexpr int kDefaultPointSize = 9;

int CALLBACK noteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

std::wstring messageFontFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        return L"MS Shell Dlg 2";
    }
    return metrics.lfMessageFont.lfFaceName;
}

// The designer's tables name fonts by their Chinese names; GDI knows SimSun by either name on
// a Chinese system but only by the Latin one elsewhere.
std::wstring latinFaceName(std::wstring_view requested) {
    if (requested == L"宋体") return L"SimSun";
    if (requested == L"黑体") return L"SimHei";
    if (requested == L"微软雅黑") return L"Microsoft YaHei";
    return std::wstring(requested);
}

}  // namespace

Font& Font::operator=(Font&& other) noexcept {
    if (this != &other) {
        if (font_ != nullptr) DeleteObject(font_);
        font_ = other.font_;
        other.font_ = nullptr;
    }
    return *this;
}

Font::~Font() {
    if (font_ != nullptr) DeleteObject(font_);
}

bool isFontInstalled(std::wstring_view face) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, noteFontFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

std::wstring resolveFontFace(std::wstring_view requested) {
    static std::map<std::wstring, std::wstring, std::less<>> resolved;
    if (auto known = resolved.find(requested); known != resolved.end()) return known->second;

    std::wstring face = latinFaceName(requested);
    if (!isFontInstalled(face)) {
        static constexpr std::array<const wchar_t*, 2> kChineseUiFaces = {L"Microsoft YaHei UI",
                                                                          L"Microsoft YaHei"};
        face = messageFontFace();
        for (const wchar_t* candidate : kChineseUiFaces) {
            if (isFontInstalled(candidate)) {
                face = candidate;
                break;
            }
        }
    }
    resolved.emplace(std::wstring(requested), face);
    return face;
}

Font createUnitFont(const std::optional<platform::FontSpec>& spec, UINT dpi) {
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfWeight = spec && spec->bold ? FW_BOLD : FW_NORMAL;
    if (spec && spec->pixelHeight > 0) {
        font.lfHeight = -toDevice(spec->pixelHeight, dpi);
    } else {
        font.lfHeight = -MulDiv(kDefaultPointSize, static_cast<int>(dpi), 72);
    }
    std::wstring face = resolveFontFace(spec && !spec->face.empty() ? toWide(spec->face) : L"SimSun");
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return Font(CreateFontIndirectW(&font));
}

}  // namespace km::win32

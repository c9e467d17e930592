#include "platform/win32/toolkit/Win32Fonts.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <vector>

#include "platform/win32/Win32Text.h"
#include "platform/win32/toolkit/Win32Dpi.h"

namespace km::win32 {
namespace {

constexpr int kDefaultPointSize = 9;

int CALLBACK noteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

int CALLBACK collectHorizontalFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
    // Faces named with "@" are the vertical variants of Chinese fonts.
    if (font->lfFaceName[0] != L'@') {
        reinterpret_cast<std::vector<std::wstring>*>(faces)->push_back(font->lfFaceName);
    }
    return 1;
}

// Whether the face draws both Latin letters and Chinese: some fallback fonts hold only the
// latter, and the program's texts mix them ("启动改键(F10)").
bool drawsLatinAndChinese(HDC dc, const std::wstring& face) {
    LOGFONTW request{};
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfHeight = -12;
    face.copy(request.lfFaceName, LF_FACESIZE - 1);
    Font font(CreateFontIndirectW(&request));
    HGDIOBJ previous = SelectObject(dc, font.get());
    constexpr wchar_t kProbe[] = L"AF1宋键";
    WORD glyphs[std::size(kProbe) - 1] = {};
    DWORD found = GetGlyphIndicesW(dc, kProbe, static_cast<int>(std::size(glyphs)), glyphs,
                                   GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, previous);
    if (found == GDI_ERROR) return false;
    return std::none_of(std::begin(glyphs), std::end(glyphs),
                        [](WORD glyph) { return glyph == 0xFFFF; });
}

// Any font that holds simplified Chinese, for systems without the usual ones (Wine, above all).
std::wstring anyChineseFace() {
    LOGFONTW query{};
    query.lfCharSet = GB2312_CHARSET;
    std::vector<std::wstring> faces;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, collectHorizontalFace, reinterpret_cast<LPARAM>(&faces), 0);
    std::wstring chosen;
    for (const std::wstring& face : faces) {
        if (drawsLatinAndChinese(screen, face)) {
            chosen = face;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return chosen;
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
        face.clear();
        for (const wchar_t* candidate : kChineseUiFaces) {
            if (isFontInstalled(candidate)) {
                face = candidate;
                break;
            }
        }
        if (face.empty()) face = anyChineseFace();
        if (face.empty()) face = messageFontFace();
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
    std::wstring face =
        resolveFontFace(spec && !spec->face.empty() ? toWide(spec->face) : L"SimSun");
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return Font(CreateFontIndirectW(&font));
}

}  // namespace km::win32

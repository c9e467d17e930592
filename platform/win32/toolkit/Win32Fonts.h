#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/WindowTable.h"

namespace km::win32 {

// An owned GDI font.
class Font {
  public:
    Font() = default;
    explicit Font(HFONT font) : font_(font) {}
    Font(Font&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
    Font& operator=(Font&& other) noexcept;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    HFONT get() const { return font_; }

  private:
    HFONT font_ = nullptr;
};

// The installed face to use for a requested one: the Chinese name of SimSun maps to its
// Latin name, and a face the system lacks falls back to the Chinese UI fonts, then to any font
// that holds simplified Chinese, then to the system's message font.
std::wstring resolveFontFace(std::wstring_view requested);

bool isFontInstalled(std::wstring_view face);

// The units' font: `spec` when given (its face, pixel height at 96 DPI, weight), otherwise
// 9-point SimSun; scaled for `dpi`.
Font createUnitFont(const std::optional<platform::FontSpec>& spec, UINT dpi);

}  // namespace km::win32

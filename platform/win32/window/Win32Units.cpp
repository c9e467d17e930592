#include "platform/win32/window/Win32Units.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/core/Placement.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/toolkit/Win32Dpi.h"
#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

using platform::UnitKind;

constexpr DWORD kStaticTextStyle = SS_NOTIFY | SS_NOPREFIX;

DWORD kindStyle(const platform::UnitSpec& spec) {
    switch (spec.kind) {
        case UnitKind::Label:
            if (spec.drawnSign) return SS_OWNERDRAW | SS_NOTIFY;
            // A wrapped label breaks a word longer than its line, as an edit control does,
            // instead of cutting it off at the edge.
            return kStaticTextStyle | (spec.wrap ? SS_LEFT | SS_EDITCONTROL : SS_LEFTNOWORDWRAP);
        case UnitKind::Button:
            return (spec.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
        case UnitKind::FlatButton:
        case UnitKind::ImageButton:
            return BS_OWNERDRAW | WS_TABSTOP;
        case UnitKind::GroupBox:
            return BS_GROUPBOX | WS_CLIPCHILDREN;
        case UnitKind::CaptionlessGroup:
            return WS_CLIPCHILDREN;
        case UnitKind::EditBox:
            return ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP;
        case UnitKind::HotkeyBox:
            return WS_TABSTOP;
        // Not clipping its children: the labels on a picture are drawn over it, transparently.
        // Drawn by the window, since a bitmap static stretches its bitmap to the box.
        case UnitKind::PictureBox:
            return SS_OWNERDRAW | SS_NOTIFY;
        case UnitKind::Slider:
            return TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;
        // Docked by the window at the table's height: left to itself the bar takes the height
        // of its font and borders.
        case UnitKind::StatusBar:
            return CCS_BOTTOM | CCS_NORESIZE | CCS_NOPARENTALIGN;
        case UnitKind::BrowserPane:
            return WS_CLIPCHILDREN | WS_TABSTOP;
        case UnitKind::HypertextBox:
            return WS_CLIPCHILDREN;
        case UnitKind::DrawingBox:
            return 0;
    }
    return 0;
}

const wchar_t* kindClass(UnitKind kind) {
    switch (kind) {
        case UnitKind::Label:
        case UnitKind::PictureBox:
            return WC_STATICW;
        case UnitKind::Button:
        case UnitKind::FlatButton:
        case UnitKind::ImageButton:
        case UnitKind::GroupBox:
            return WC_BUTTONW;
        case UnitKind::CaptionlessGroup:
            return kUnitGroupClass;
        case UnitKind::EditBox:
            return WC_EDITW;
        case UnitKind::HotkeyBox:
            return kHotkeyBoxClass;
        case UnitKind::Slider:
            return TRACKBAR_CLASSW;
        case UnitKind::StatusBar:
            return STATUSCLASSNAMEW;
        case UnitKind::BrowserPane:
            return kBrowserPaneClass;
        case UnitKind::HypertextBox:
            return kHypertextBoxClass;
        case UnitKind::DrawingBox:
            return kDrawingBoxClass;
    }
    return WC_STATICW;
}

LRESULT CALLBACK unitGroupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void initialiseSlider(HWND slider, const platform::UnitSpec& spec) {
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, spec.rangeMin);
    SendMessageW(slider, TBM_SETRANGEMAX, FALSE, spec.rangeMax);
    SendMessageW(slider, TBM_SETPOS, TRUE, std::clamp(spec.position, spec.rangeMin, spec.rangeMax));
}

void drawCaption(const DRAWITEMSTRUCT& item, RECT area) {
    std::wstring caption = windowText(item.hwndItem);
    SetBkMode(item.hDC, TRANSPARENT);
    bool disabled = (item.itemState & ODS_DISABLED) != 0;
    SetTextColor(item.hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font != nullptr ? SelectObject(item.hDC, font) : nullptr;
    DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (previous != nullptr) SelectObject(item.hDC, previous);
}

RECT pressedOffset(const DRAWITEMSTRUCT& item) {
    RECT area = item.rcItem;
    if (item.itemState & ODS_SELECTED) OffsetRect(&area, 1, 1);
    return area;
}

}  // namespace

void registerUnitGroupClass() {
    static const ATOM atom = registerWindowClass(
        {.name = kUnitGroupClass, .procedure = unitGroupProc, .backgroundColour = COLOR_BTNFACE});
    (void)atom;
}

UnitWindowStyle unitWindowStyle(const platform::UnitSpec& spec) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kindStyle(spec);
    if (spec.visible) style |= WS_VISIBLE;
    if (!spec.enabled) style |= WS_DISABLED;
    DWORD exStyle = spec.kind == UnitKind::EditBox ? WS_EX_CLIENTEDGE : 0;
    return {kindClass(spec.kind), style, exStyle};
}

HWND createUnitWindow(const platform::UnitSpec& spec, HWND parent, int id,
                      const platform::Rect& deviceRect, UINT dpi) {
    UnitWindowStyle style = unitWindowStyle(spec);
    // Pictures are named by the caption; the box itself shows no text.
    bool captionIsText = spec.kind != UnitKind::PictureBox;
    HWND unit = CreateWindowExW(
        style.exStyle, style.className, captionIsText ? toWide(spec.caption).c_str() : L"",
        style.style, deviceRect.left, deviceRect.top, deviceRect.width, deviceRect.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (unit == nullptr) return nullptr;
    if (spec.kind == UnitKind::Slider) initialiseSlider(unit, spec);
    if (spec.kind == UnitKind::StatusBar) applyStatusParts(unit, spec.statusParts, dpi);
    return unit;
}

bool isEditable(platform::UnitKind kind) {
    return kind == UnitKind::EditBox || kind == UnitKind::HotkeyBox;
}

void applyStatusParts(HWND statusBar, const std::vector<platform::StatusPart>& parts, UINT dpi) {
    if (parts.empty()) return;
    std::vector<int> rightEdges;
    int right = 0;
    for (const platform::StatusPart& part : parts) {
        right += part.width;
        rightEdges.push_back(toDevice(right, dpi));
    }
    SendMessageW(statusBar, SB_SETPARTS, rightEdges.size(),
                 reinterpret_cast<LPARAM>(rightEdges.data()));
    for (std::size_t index = 0; index < parts.size(); ++index) {
        setStatusPartText(statusBar, static_cast<int>(index), toWide(parts[index].text));
    }
}

void setStatusPartText(HWND statusBar, int part, std::wstring_view text) {
    std::wstring terminated(text);
    SendMessageW(statusBar, SB_SETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(terminated.c_str()));
}

std::wstring statusPartText(HWND statusBar, int part) {
    int partCount = static_cast<int>(SendMessageW(statusBar, SB_GETPARTS, 0, 0));
    if (part < 0 || part >= partCount) return {};
    LRESULT lengthAndType =
        SendMessageW(statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
    std::wstring text(LOWORD(lengthAndType) + 1u, L'\0');
    SendMessageW(statusBar, SB_GETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

void drawFlatButton(const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    drawCaption(item, pressedOffset(item));
}

// The picture at the window's scale, fitted into `area` with its proportions kept.
void drawFittedPicture(HDC dc, const RECT& area, HBITMAP picture, UINT dpi) {
    BITMAP info{};
    GetObjectW(picture, sizeof(info), &info);
    const platform::Rect place =
        platform::fittedPicture({toDevice(info.bmWidth, dpi), toDevice(info.bmHeight, dpi)},
                                {area.right - area.left, area.bottom - area.top});
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, picture);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, area.left + place.left, area.top + place.top, place.width, place.height, source,
               0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

void drawImageButton(const DRAWITEMSTRUCT& item, HBITMAP picture, UINT dpi) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (picture == nullptr) {
        drawCaption(item, pressedOffset(item));
        return;
    }
    RECT area = pressedOffset(item);
    drawFittedPicture(item.hDC, area, picture, dpi);
}

void drawPictureBox(const DRAWITEMSTRUCT& item, HBITMAP picture, UINT dpi) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (picture != nullptr) drawFittedPicture(item.hDC, item.rcItem, picture, dpi);
}

void drawSign(const DRAWITEMSTRUCT& item, COLORREF colour) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const RECT& area = item.rcItem;
    HBRUSH brush = CreateSolidBrush(colour);
    for (const platform::Rect& stroke : platform::signStrokes(
             toUtf8(windowText(item.hwndItem)), {area.right - area.left, area.bottom - area.top})) {
        RECT filled{area.left + stroke.left, area.top + stroke.top,
                    area.left + stroke.left + stroke.width, area.top + stroke.top + stroke.height};
        FillRect(item.hDC, &filled, brush);
    }
    DeleteObject(brush);
}

void dockStatusBar(HWND statusBar, int designHeight, UINT dpi) {
    RECT client{};
    GetClientRect(GetParent(statusBar), &client);
    const int height = toDevice(designHeight, dpi);
    SetWindowPos(statusBar, nullptr, 0, client.bottom - height, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace km::win32

#include "platform/win32/controls/HypertextBox.h"

#include <windows.h>
// windowsx.h needs the base types first.
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/HypertextMarkup.h"
#include "platform/core/TextFit.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/ExternalLinks.h"
#include "platform/win32/toolkit/Win32Dpi.h"
#include "platform/win32/toolkit/Win32Fonts.h"
#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

using platform::MarkupLine;
using platform::parseHypertext;
using platform::TextRun;

constexpr int kMargin = 3;              // around the text, at 96 DPI
constexpr int kSmallestFontPixels = 8;  // at 96 DPI
constexpr COLORREF kBodyColour = RGB(0, 0, 0);
constexpr COLORREF kLinkColour = RGB(0, 0, 255);
constexpr int kNoLink = -1;

// A stretch of one run that fits on one line of the box, in document coordinates.
struct Piece {
    RECT rect{};
    std::wstring text;
    bool bold = false;
    COLORREF colour = kBodyColour;
    int link = kNoLink;  // index into the box's link addresses
};

// An off-screen bitmap to paint into, so that scrolling and hovering do not flicker.
class MemoryCanvas {
  public:
    MemoryCanvas(HDC target, int width, int height)
        : dc_(CreateCompatibleDC(target)),
          bitmap_(CreateCompatibleBitmap(target, std::max(width, 1), std::max(height, 1))),
          previous_(SelectObject(dc_, bitmap_)) {}
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    ~MemoryCanvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// Where to end the first line of a run that does not fit: after the last blank that fits,
// else after as many characters as fit (at least one, never inside a surrogate pair).
std::size_t breakPoint(std::wstring_view text, std::size_t fit) {
    const std::size_t blank =
        fit > 0 ? text.substr(0, fit).find_last_of(L' ') : std::wstring_view::npos;
    if (blank != std::wstring_view::npos && blank > 0) return blank + 1;
    std::size_t take = std::max<std::size_t>(fit, 1);
    if (take < text.size() && IS_HIGH_SURROGATE(text[take - 1]))
        take = take > 1 ? take - 1 : take + 1;
    return take;
}

// The keys that scroll the text, as the scroll bar's requests.
std::optional<WORD> scrollRequestForKey(WPARAM key) {
    switch (key) {
        case VK_UP:
            return static_cast<WORD>(SB_LINEUP);
        case VK_DOWN:
            return static_cast<WORD>(SB_LINEDOWN);
        case VK_PRIOR:
            return static_cast<WORD>(SB_PAGEUP);
        case VK_NEXT:
            return static_cast<WORD>(SB_PAGEDOWN);
        case VK_HOME:
            return static_cast<WORD>(SB_TOP);
        case VK_END:
            return static_cast<WORD>(SB_BOTTOM);
        default:
            return std::nullopt;
    }
}

class HypertextBox {
  public:
    explicit HypertextBox(HWND window) : window_(window) {}
    // For windowProcedure: the window owns its state from WM_NCCREATE to WM_NCDESTROY.
    static HypertextBox* attachTo(HWND window, const CREATESTRUCTW&) {
        return new HypertextBox(window);
    }
    void detach() { delete this; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    std::wstring linkAt(POINT clientPoint) const;
    int rowCount() const { return rows_; }

  private:
    void setMarkup(std::wstring_view markup);
    void layOut();
    int layOutPieces(HDC dc, int width);
    void layOutRun(HDC dc, const TextRun& run, int width, POINT& pen);
    void updateScrollBar();
    void scrollTo(int position);
    void onScroll(WORD request);
    void onWheel(short delta);
    void onMouse(UINT message, POINT clientPoint);
    void paint();
    int linkIndexAt(POINT clientPoint) const;
    int linkIndexUnderPointer() const;
    void setHover(int link);
    void useFont(HFONT given);
    void makeFonts(int pixels);
    void fitFonts(HDC dc, const platform::Size& box);
    int widestLine(HDC dc) const;
    HFONT fontFor(bool bold, bool underline) const;
    int clientHeight() const;
    int maxScroll() const { return std::max(0, documentHeight_ - clientHeight()); }

    HWND window_;
    std::vector<MarkupLine> lines_;
    std::vector<Piece> pieces_;
    std::vector<std::wstring> links_;
    int documentHeight_ = 0;
    int lineHeight_ = 1;
    int rows_ = 0;
    int fontPixels_ = 0;
    int margin_ = kMargin;
    int scroll_ = 0;
    int hover_ = kNoLink;
    int pressed_ = kNoLink;
    bool trackingLeave_ = false;
    bool layingOut_ = false;
    HFONT givenFont_ = nullptr;
    Font ownFont_;
    Font body_;
    Font bold_;
    Font underline_;
    Font boldUnderline_;
};

LRESULT HypertextBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<LRESULT> result = paintWholeClientArea(message, [this] { paint(); }))
        return *result;
    switch (message) {
        case WM_CREATE:
            useFont(nullptr);
            setMarkup(windowText(window_));
            return 0;
        case WM_SETTEXT: {
            const LRESULT stored = DefWindowProcW(window_, message, wParam, lParam);
            if (stored) setMarkup(windowText(window_));
            return stored;
        }
        case WM_SETFONT:
            useFont(reinterpret_cast<HFONT>(wParam));
            layOut();
            if (LOWORD(lParam)) InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(fontFor(false, false));
        case WM_DPICHANGED_AFTERPARENT:
            if (givenFont_ == nullptr) ownFont_ = Font();
            useFont(givenFont_);
            layOut();
            return 0;
        case WM_SIZE:
            layOut();
            return 0;
        case WM_VSCROLL:
            onScroll(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            onWheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_KEYDOWN:
            if (const std::optional<WORD> request = scrollRequestForKey(wParam)) {
                onScroll(*request);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            onMouse(message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) != HTCLIENT) break;
            SetCursor(
                LoadCursorW(nullptr, linkIndexUnderPointer() != kNoLink ? IDC_HAND : IDC_ARROW));
            return TRUE;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// Links light up under the pointer and open when pressed and released on the same one.
void HypertextBox::onMouse(UINT message, POINT clientPoint) {
    switch (message) {
        case WM_MOUSEMOVE:
            if (!trackingLeave_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
                trackingLeave_ = TrackMouseEvent(&track) != FALSE;
            }
            setHover(linkIndexAt(clientPoint));
            break;
        case WM_MOUSELEAVE:
            trackingLeave_ = false;
            setHover(kNoLink);
            break;
        case WM_LBUTTONDOWN:
            SetFocus(window_);
            pressed_ = linkIndexAt(clientPoint);
            break;
        case WM_LBUTTONUP: {
            const int link = linkIndexAt(clientPoint);
            if (link != kNoLink && link == pressed_)
                openExternalLink(links_[static_cast<std::size_t>(link)], SW_SHOWNORMAL);
            pressed_ = kNoLink;
            break;
        }
        default:
            break;
    }
}

void HypertextBox::setMarkup(std::wstring_view markup) {
    lines_ = parseHypertext(toUtf8(markup));
    scroll_ = 0;
    hover_ = kNoLink;
    pressed_ = kNoLink;
    layOut();
    InvalidateRect(window_, nullptr, FALSE);
}

void HypertextBox::useFont(HFONT given) {
    givenFont_ = given;
    if (givenFont_ == nullptr && ownFont_.get() == nullptr) {
        ownFont_ = createUnitFont(std::nullopt, dpiForWindow(window_));
    }
    fontPixels_ = 0;
    makeFonts(0);
}

// The body, bold and underlined faces of the given font at a size in pixels (0: its own size).
void HypertextBox::makeFonts(int pixels) {
    if (pixels == fontPixels_ && body_.get() != nullptr) return;
    LOGFONTW font{};
    GetObjectW(givenFont_ != nullptr ? givenFont_ : ownFont_.get(), sizeof(font), &font);
    if (pixels > 0) {
        font.lfHeight = -pixels;
        font.lfWidth = 0;
    }
    fontPixels_ = pixels > 0 ? pixels : std::abs(font.lfHeight);
    body_ = Font(CreateFontIndirectW(&font));
    const LONG bodyWeight = font.lfWeight;
    font.lfWeight = FW_BOLD;
    bold_ = Font(CreateFontIndirectW(&font));
    font.lfUnderline = TRUE;
    boldUnderline_ = Font(CreateFontIndirectW(&font));
    font.lfWeight = bodyWeight;
    underline_ = Font(CreateFontIndirectW(&font));
}

HFONT HypertextBox::fontFor(bool bold, bool underline) const {
    if (bold && underline) return boldUnderline_.get();
    if (bold) return bold_.get();
    if (underline) return underline_.get();
    if (body_.get() != nullptr) return body_.get();
    return givenFont_ != nullptr ? givenFont_ : ownFont_.get();
}

int HypertextBox::widestLine(HDC dc) const {
    int widest = 0;
    for (const MarkupLine& line : lines_) {
        int width = 0;
        for (const TextRun& run : line.runs) {
            SelectObject(dc, fontFor(run.bold, false));
            const std::wstring text = toWide(run.text);
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            width += extent.cx;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

// The lines break where the text breaks them: the size and spacing are the largest at which
// every line fits the box's width and all of them its height, in the system's fonts. Only a text
// that fits at no size wraps, and scrolls.
void HypertextBox::fitFonts(HDC dc, const platform::Size& box) {
    LOGFONTW base{};
    GetObjectW(givenFont_ != nullptr ? givenFont_ : ownFont_.get(), sizeof(base), &base);
    const int nominal = std::max<int>(std::abs(base.lfHeight), 1);
    HGDIOBJ previous = SelectObject(dc, fontFor(false, false));
    const auto lineCount = static_cast<int>(lines_.size());
    const platform::TextFit fit =
        platform::fitText(box, nominal, toDevice(kSmallestFontPixels, dpiForWindow(window_)),
                          [&](const platform::TextFit& at) {
                              makeFonts(at.pixels);
                              return platform::Size{widestLine(dc), lineCount * at.lineHeight};
                          });
    makeFonts(fit.pixels);
    lineHeight_ = fit.lineHeight;
    SelectObject(dc, previous);
}

int HypertextBox::clientHeight() const {
    RECT client{};
    GetClientRect(window_, &client);
    return client.bottom;
}

// Showing or hiding the scroll bar changes the width to wrap to, so the text is laid out again
// once when that happens.
void HypertextBox::layOut() {
    if (layingOut_) return;
    layingOut_ = true;
    margin_ = toDevice(kMargin, dpiForWindow(window_));
    // Fitted to the box without a scroll bar: one shows only when the text cannot fit.
    documentHeight_ = 0;
    updateScrollBar();
    {
        RECT client{};
        GetClientRect(window_, &client);
        HDC dc = GetDC(window_);
        fitFonts(dc, {client.right - 2 * margin_, client.bottom - 2 * margin_});
        ReleaseDC(window_, dc);
    }
    for (int pass = 0; pass < 2; ++pass) {
        RECT client{};
        GetClientRect(window_, &client);
        HDC dc = GetDC(window_);
        documentHeight_ =
            layOutPieces(dc, std::max<int>(client.right - 2 * margin_, 1)) + 2 * margin_;
        ReleaseDC(window_, dc);
        updateScrollBar();
        RECT after{};
        GetClientRect(window_, &after);
        if (after.right == client.right) break;
    }
    layingOut_ = false;
}

// Returns the height of the text.
int HypertextBox::layOutPieces(HDC dc, int width) {
    pieces_.clear();
    links_.clear();
    HGDIOBJ previous = SelectObject(dc, fontFor(false, false));
    POINT pen{0, 0};
    for (const MarkupLine& line : lines_) {
        pen.x = 0;
        for (const TextRun& run : line.runs) layOutRun(dc, run, width, pen);
        pen.y += lineHeight_;
    }
    SelectObject(dc, previous);
    rows_ = pen.y / std::max(lineHeight_, 1);
    return pen.y;
}

// Cuts the run into pieces that fit the lines from `pen` on, breaking after blanks where it
// can, and moves the pen past the last piece.
void HypertextBox::layOutRun(HDC dc, const TextRun& run, int width, POINT& pen) {
    int link = kNoLink;
    if (!run.link.empty()) {
        link = static_cast<int>(links_.size());
        links_.push_back(toWide(run.link));
    }
    const COLORREF colour =
        run.colour ? RGB(run.colour->r, run.colour->g, run.colour->b) : kBodyColour;
    SelectObject(dc, fontFor(run.bold, false));
    const std::wstring text = toWide(run.text);
    std::wstring_view rest = text;
    while (!rest.empty()) {
        INT fit = 0;
        SIZE extent{};
        GetTextExtentExPointW(dc, rest.data(), static_cast<int>(rest.size()),
                              std::max<LONG>(width - pen.x, 0), &fit, nullptr, &extent);
        std::size_t take = static_cast<std::size_t>(std::max(fit, 0));
        if (take < rest.size()) {
            if (take == 0 && pen.x > 0) {
                pen = {0, pen.y + lineHeight_};
                continue;
            }
            take = breakPoint(rest, take);
        }
        const std::wstring_view piece = rest.substr(0, take);
        GetTextExtentPoint32W(dc, piece.data(), static_cast<int>(piece.size()), &extent);
        pieces_.push_back(Piece{RECT{pen.x, pen.y, pen.x + extent.cx, pen.y + lineHeight_},
                                std::wstring(piece), run.bold, colour, link});
        pen.x += extent.cx;
        rest.remove_prefix(take);
        if (!rest.empty()) pen = {0, pen.y + lineHeight_};
    }
}

void HypertextBox::updateScrollBar() {
    scroll_ = std::clamp(scroll_, 0, maxScroll());
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(documentHeight_ - 1, 0);
    info.nPage = static_cast<UINT>(std::max(clientHeight(), 0));
    info.nPos = scroll_;
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}

void HypertextBox::scrollTo(int position) {
    position = std::clamp(position, 0, maxScroll());
    if (position == scroll_) return;
    scroll_ = position;
    SetScrollPos(window_, SB_VERT, scroll_, TRUE);
    hover_ = linkIndexUnderPointer();
    InvalidateRect(window_, nullptr, FALSE);
}

void HypertextBox::onScroll(WORD request) {
    const int page = std::max(clientHeight() - lineHeight_, lineHeight_);
    switch (request) {
        case SB_LINEUP:
            scrollTo(scroll_ - lineHeight_);
            break;
        case SB_LINEDOWN:
            scrollTo(scroll_ + lineHeight_);
            break;
        case SB_PAGEUP:
            scrollTo(scroll_ - page);
            break;
        case SB_PAGEDOWN:
            scrollTo(scroll_ + page);
            break;
        case SB_TOP:
            scrollTo(0);
            break;
        case SB_BOTTOM:
            scrollTo(maxScroll());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(window_, SB_VERT, &info);
            scrollTo(info.nTrackPos);
            break;
        }
        default:
            break;
    }
}

void HypertextBox::onWheel(short delta) {
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL)
        lines = static_cast<UINT>(std::max(clientHeight() / lineHeight_, 1));
    scrollTo(scroll_ - delta * static_cast<int>(lines) * lineHeight_ / WHEEL_DELTA);
}

void HypertextBox::paint() {
    PAINTSTRUCT ps{};
    HDC target = BeginPaint(window_, &ps);
    RECT client{};
    GetClientRect(window_, &client);
    {
        MemoryCanvas canvas(target, client.right, client.bottom);
        HDC dc = canvas.dc();
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ previous = SelectObject(dc, fontFor(false, false));
        for (const Piece& piece : pieces_) {
            const int top = margin_ + piece.rect.top - scroll_;
            if (top >= client.bottom || top + lineHeight_ <= 0) continue;
            const bool isLink = piece.link != kNoLink;
            SelectObject(dc, fontFor(piece.bold, isLink && piece.link == hover_));
            SetTextColor(dc, isLink ? kLinkColour : piece.colour);
            TextOutW(dc, margin_ + piece.rect.left, top, piece.text.c_str(),
                     static_cast<int>(piece.text.size()));
        }
        SelectObject(dc, previous);
        BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    }
    EndPaint(window_, &ps);
}

int HypertextBox::linkIndexAt(POINT clientPoint) const {
    const POINT document{clientPoint.x - margin_, clientPoint.y - margin_ + scroll_};
    for (const Piece& piece : pieces_) {
        if (piece.link != kNoLink && PtInRect(&piece.rect, document)) return piece.link;
    }
    return kNoLink;
}

int HypertextBox::linkIndexUnderPointer() const {
    POINT pointer{};
    if (!GetCursorPos(&pointer) || !ScreenToClient(window_, &pointer)) return kNoLink;
    RECT client{};
    GetClientRect(window_, &client);
    return PtInRect(&client, pointer) ? linkIndexAt(pointer) : kNoLink;
}

void HypertextBox::setHover(int link) {
    if (link == hover_) return;
    hover_ = link;
    InvalidateRect(window_, nullptr, FALSE);
}

std::wstring HypertextBox::linkAt(POINT clientPoint) const {
    const int link = linkIndexAt(clientPoint);
    return link == kNoLink ? std::wstring() : links_[static_cast<std::size_t>(link)];
}

bool isHypertextBox(HWND window) {
    std::array<wchar_t, 64> name{};
    const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return length > 0 &&
           std::wstring_view(name.data(), static_cast<std::size_t>(length)) == kHypertextBoxClass;
}

}  // namespace

void registerHypertextBoxClass() {
    static const ATOM atom = registerWindowClass(
        {.name = kHypertextBoxClass, .procedure = windowProcedure<HypertextBox>});
    (void)atom;
}

int hypertextRowCount(HWND box) {
    if (box == nullptr || !isHypertextBox(box)) return 0;
    const auto* state = objectOfWindow<const HypertextBox>(box);
    return state != nullptr ? state->rowCount() : 0;
}

std::wstring hypertextLinkAt(HWND box, POINT clientPoint) {
    if (box == nullptr || !isHypertextBox(box)) return {};
    const auto* state = objectOfWindow<const HypertextBox>(box);
    return state != nullptr ? state->linkAt(clientPoint) : std::wstring();
}

}  // namespace km::win32

#include "platform/win32/controls/DrawingBox.h"

#include <map>

#include "platform/core/Scaling.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/toolkit/Win32Fonts.h"
#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

COLORREF colourOf(platform::Rgb rgb) {
    return RGB(rgb.r, rgb.g, rgb.b);
}

// A GDI object selected into a device context for a scope, and deleted after.
class Selected {
  public:
    Selected(HDC dc, HGDIOBJ object)
        : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, previous_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

  private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
};

void paintRects(HDC dc, const platform::Drawing& drawing) {
    for (const platform::DrawnRect& drawn : drawing.rects) {
        const RECT rect{drawn.rect.left, drawn.rect.top, drawn.rect.left + drawn.rect.width,
                        drawn.rect.top + drawn.rect.height};
        HBRUSH brush = CreateSolidBrush(colourOf(drawn.fill));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

// Lines end one pixel past their end point, as GDI leaves the last pixel out.
void paintLines(HDC dc, const platform::Drawing& drawing) {
    for (const platform::DrawnLine& line : drawing.lines) {
        const Selected pen(dc, CreatePen(PS_SOLID, line.width, colourOf(line.color)));
        MoveToEx(dc, line.x1, line.y1, nullptr);
        LineTo(dc, line.x2 + (line.x1 == line.x2 ? 0 : 1), line.y2 + (line.y1 == line.y2 ? 0 : 1));
    }
}

void paintTexts(HDC dc, const platform::Drawing& drawing) {
    SetBkMode(dc, TRANSPARENT);
    std::map<int, Font> fonts;
    for (const platform::DrawnText& text : drawing.texts) {
        auto font = fonts.find(text.pixelHeight);
        if (font == fonts.end())
            font = fonts
                       .emplace(text.pixelHeight,
                                createUnitFont(platform::FontSpec{"", text.pixelHeight, false},
                                               platform::kDesignDpi))
                       .first;
        const HGDIOBJ previous = SelectObject(dc, font->second.get());
        SetTextColor(dc, colourOf(text.color));
        const std::wstring wide = toWide(text.text);
        TextOutW(dc, text.left, text.top, wide.c_str(), static_cast<int>(wide.size()));
        SelectObject(dc, previous);
    }
}

class DrawingBox {
  public:
    explicit DrawingBox(HWND window) : window_(window) {}
    static DrawingBox* attachTo(HWND window, const CREATESTRUCTW&) {
        return new DrawingBox(window);
    }
    void detach() { delete this; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (auto handled = paintWholeClientArea(message, [this] { paint(); })) return *handled;
        if (message == WM_PRINTCLIENT) {
            paintTo(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        return DefWindowProcW(window_, message, wParam, lParam);
    }
    void set(const platform::Drawing& drawing) {
        drawing_ = drawing;
        InvalidateRect(window_, nullptr, FALSE);
    }

  private:
    void paint() {
        PAINTSTRUCT paintInfo{};
        HDC screen = BeginPaint(window_, &paintInfo);
        paintTo(screen);
        EndPaint(window_, &paintInfo);
    }

    void paintTo(HDC screen) {
        RECT client{};
        GetClientRect(window_, &client);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        if (dc != nullptr && bitmap != nullptr) {
            const HGDIOBJ previous = SelectObject(dc, bitmap);
            HBRUSH background = CreateSolidBrush(colourOf(drawing_.background));
            FillRect(dc, &client, background);
            DeleteObject(background);
            paintRects(dc, drawing_);
            paintLines(dc, drawing_);
            paintTexts(dc, drawing_);
            BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
            SelectObject(dc, previous);
        }
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
    }

    HWND window_;
    platform::Drawing drawing_;
};

}  // namespace

void registerDrawingBoxClass() {
    registerWindowClass({.name = kDrawingBoxClass, .procedure = windowProcedure<DrawingBox>});
}

void drawingBoxSet(HWND box, const platform::Drawing& drawing) {
    wchar_t className[64] = {};
    if (box == nullptr || GetClassNameW(box, className, 64) == 0 ||
        std::wstring_view(className) != kDrawingBoxClass)
        return;
    if (auto* object = objectOfWindow<DrawingBox>(box)) object->set(drawing);
}

}  // namespace km::win32

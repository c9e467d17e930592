#include "platform/core/Scaling.h"

#include <algorithm>

namespace km::platform {
namespace {

int scaled(int value, int numerator, int denominator) {
    if (denominator <= 0) return value;
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = product >= 0 ? denominator : -denominator;
    return static_cast<int>((2 * product + half) / (2LL * denominator));
}

}  // namespace

int toDevice(int designValue, int dpi) {
    return scaled(designValue, dpi, kDesignDpi);
}

int toDesign(int deviceValue, int dpi) {
    return scaled(deviceValue, kDesignDpi, dpi);
}

Rect toDevice(const Rect& design, int dpi) {
    return {toDevice(design.left, dpi), toDevice(design.top, dpi), toDevice(design.width, dpi),
            toDevice(design.height, dpi)};
}

Rect toDesign(const Rect& device, int dpi) {
    return {toDesign(device.left, dpi), toDesign(device.top, dpi), toDesign(device.width, dpi),
            toDesign(device.height, dpi)};
}

Drawing toDevice(const Drawing& design, int dpi) {
    Drawing device{design.background, {}, {}, {}};
    for (const DrawnRect& rect : design.rects)
        device.rects.push_back({toDevice(rect.rect, dpi), rect.fill});
    for (const DrawnLine& line : design.lines)
        device.lines.push_back({toDevice(line.x1, dpi), toDevice(line.y1, dpi),
                                toDevice(line.x2, dpi), toDevice(line.y2, dpi), line.color,
                                std::max(1, toDevice(line.width, dpi))});
    for (const DrawnText& text : design.texts)
        device.texts.push_back({toDevice(text.left, dpi), toDevice(text.top, dpi), text.text,
                                text.color, toDevice(text.pixelHeight, dpi)});
    return device;
}

}  // namespace km::platform

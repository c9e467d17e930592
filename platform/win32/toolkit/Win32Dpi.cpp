#include "platform/win32/toolkit/Win32Dpi.h"

#include "platform/core/Scaling.h"
#include "platform/win32/Win32SystemFunction.h"

namespace km::win32 {
namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// GetDpiForWindow exists from Windows 10 1607 on; older systems (and some Wine builds) lack it.
GetDpiForWindowFunction loadGetDpiForWindow() {
    return systemFunction<GetDpiForWindowFunction>(GetModuleHandleW(L"user32.dll"),
                                                   "GetDpiForWindow");
}

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// shcore.dll and its GetDpiForMonitor exist from Windows 8.1 on.
GetDpiForMonitorFunction loadGetDpiForMonitor() {
    return systemFunction<GetDpiForMonitorFunction>(
        LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "GetDpiForMonitor");
}

using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

// GetSystemMetricsForDpi exists from Windows 10 1607 on, like GetDpiForWindow.
GetSystemMetricsForDpiFunction loadGetSystemMetricsForDpi() {
    return systemFunction<GetSystemMetricsForDpiFunction>(GetModuleHandleW(L"user32.dll"),
                                                          "GetSystemMetricsForDpi");
}

// MDT_EFFECTIVE_DPI: the DPI the user's scaling setting gives the monitor.
constexpr int kEffectiveDpi = 0;

UINT screenDpi() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return kDesignDpi;
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT dpiForWindow(HWND window) {
    static const GetDpiForWindowFunction getDpiForWindow = loadGetDpiForWindow();
    if (getDpiForWindow != nullptr && window != nullptr) {
        UINT dpi = getDpiForWindow(window);
        if (dpi != 0) return dpi;
    }
    return screenDpi();
}

UINT dpiForMonitor(HMONITOR monitor) {
    static const GetDpiForMonitorFunction getDpiForMonitor = loadGetDpiForMonitor();
    if (getDpiForMonitor != nullptr && monitor != nullptr) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && x != 0) return x;
    }
    return screenDpi();
}

int systemMetricForDpi(int metric, UINT dpi) {
    static const GetSystemMetricsForDpiFunction getSystemMetricsForDpi =
        loadGetSystemMetricsForDpi();
    if (getSystemMetricsForDpi != nullptr && dpi != 0) {
        const int value = getSystemMetricsForDpi(metric, dpi);
        if (value != 0) return value;
    }
    // Without it the system's value is scaled, as the system itself scales it.
    const int systemValue = GetSystemMetrics(metric);
    return dpi != 0 ? MulDiv(systemValue, static_cast<int>(dpi), static_cast<int>(screenDpi()))
                    : systemValue;
}

HMONITOR primaryMonitor() {
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

int toDevice(int designValue, UINT dpi) {
    return platform::toDevice(designValue, static_cast<int>(dpi));
}

int toDesign(int deviceValue, UINT dpi) {
    return platform::toDesign(deviceValue, static_cast<int>(dpi));
}

platform::Rect toDevice(const platform::Rect& design, UINT dpi) {
    return platform::toDevice(design, static_cast<int>(dpi));
}

platform::Rect toDesign(const platform::Rect& device, UINT dpi) {
    return platform::toDesign(device, static_cast<int>(dpi));
}

}  // namespace km::win32

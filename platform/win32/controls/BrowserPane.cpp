#include "platform/win32/controls/BrowserPane.h"

#include <windows.h>
// The COM headers need the base types first.
#include <exdisp.h>
#include <ole2.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/core/GamePage.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/BrowserSite.h"
#include "platform/win32/controls/ComHelpers.h"
#include "platform/win32/controls/DocumentFocusWatch.h"
#include "platform/win32/services/BrowserEmulation.h"
#include "platform/win32/toolkit/Win32Dpi.h"
#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

// The pane window's state: the browser control, its site, and the watch of its documents' text
// fields.
class BrowserPane final : public BrowserSitePane {
  public:
    explicit BrowserPane(HWND window)
        : window_(window), site_(ComPtr<BrowserSite>::adopt(new BrowserSite(window, this))) {}
    // For windowProcedure: the window owns its state from WM_NCCREATE to WM_NCDESTROY.
    static BrowserPane* attachTo(HWND window, const CREATESTRUCTW&) {
        return new BrowserPane(window);
    }
    void detach() { delete this; }
    BrowserPane(const BrowserPane&) = delete;
    BrowserPane& operator=(const BrowserPane&) = delete;
    ~BrowserPane() {
        release();
        site_->detach();
    }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool hasBrowser() const { return static_cast<bool>(browser_); }
    bool translateKey(MSG& message) const;
    const ComPtr<BrowserSite>& site() const { return site_; }
    int zoom() const { return zoom_; }
    void applyZoom() override;
    // The control's documents: each one that completes is watched, a new top page forgets the
    // old ones.
    void documentComplete(IDispatch* frame) override { documents_.watch(frame); }
    void navigationComplete(IDispatch* frame) override;
    void updateTextFieldFocus();

  private:
    bool embed();
    void connectEvents();
    void navigate();
    void resize();
    void release();

    HWND window_;
    ComPtr<BrowserSite> site_;
    int zoom_ = 100;
    ComPtr<IOleObject> object_;
    ComPtr<IWebBrowser2> browser_;
    ComPtr<IConnectionPoint> events_;
    DWORD eventsCookie_ = 0;
    DocumentFocusWatch documents_{[this] { updateTextFieldFocus(); },
                                  [this](long keyCode, bool down) {
                                      SendMessageW(window_, kBrowserPageKey,
                                                   static_cast<WPARAM>(keyCode), down ? 1 : 0);
                                  }};
    bool textFieldFocusShown_ = false;
};

void BrowserPane::navigationComplete(IDispatch* frame) {
    if (frame == nullptr || !browser_) return;
    ComPtr<IUnknown> top = browser_.query<IUnknown>(IID_IUnknown);
    ComPtr<IUnknown> navigated;
    frame->QueryInterface(IID_IUnknown, navigated.put());
    if (top.get() == navigated.get()) {
        documents_.forgetAll();
    } else {
        documents_.forgetFrame(navigated.get());
    }
}

// Only while the keyboard focus is in the pane (the control's own window holds it) and our
// window is the active one: a page keeps its focused field when the player goes elsewhere.
void BrowserPane::updateTextFieldFocus() {
    HWND focus = GetFocus();
    const bool paneHasFocus = focus != nullptr && (focus == window_ || IsChild(window_, focus)) &&
                              GetForegroundWindow() == GetAncestor(window_, GA_ROOT);
    const bool now = paneHasFocus && documents_.textFieldFocused();
    if (now == textFieldFocusShown_) return;
    textFieldFocusShown_ = now;
    SendMessageW(window_, kBrowserTextFieldFocus, now ? 1 : 0, 0);
}

LRESULT BrowserPane::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            applyZoom();
            if (embed()) {
                navigate();
            } else {
                release();
            }
            return 0;
        case WM_SETTEXT: {
            const LRESULT stored = DefWindowProcW(window_, message, wParam, lParam);
            if (stored) navigate();
            return stored;
        }
        case WM_SIZE:
            resize();
            return 0;
        case WM_DPICHANGED_AFTERPARENT:
            applyZoom();
            return 0;
        case kBrowserCheckFocus:
            updateTextFieldFocus();
            return 0;
        case WM_SETFOCUS:
            if (object_) {
                RECT client{};
                GetClientRect(window_, &client);
                object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site_.get(), 0, window_, &client);
            }
            return 0;
        case WM_DESTROY:
            release();
            site_->detach();
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

bool BrowserPane::embed() {
    if (!oleReady()) return false;
    ensureBrowserEmulation();
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                object_.put()))) {
        return false;
    }
    if (FAILED(object_->SetClientSite(site_.get()))) return false;
    OleSetContainedObject(object_.get(), TRUE);
    RECT client{};
    GetClientRect(window_, &client);
    if (FAILED(
            object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, window_, &client))) {
        return false;
    }
    browser_ = object_.query<IWebBrowser2>(IID_IWebBrowser2);
    if (!browser_) return false;
    browser_->put_Silent(VARIANT_TRUE);
    connectEvents();
    resize();
    return true;
}

void BrowserPane::connectEvents() {
    auto container = browser_.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!container) return;
    ComPtr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2,
                                              reinterpret_cast<IConnectionPoint**>(point.put())))) {
        return;
    }
    DWORD cookie = 0;
    if (SUCCEEDED(point->Advise(static_cast<IDispatch*>(site_.get()), &cookie))) {
        events_ = point;
        eventsCookie_ = cookie;
    }
}

void BrowserPane::navigate() {
    const std::wstring address = toWide(platform::addressToLoad(toUtf8(windowText(window_))));
    if (!browser_ || address.empty()) return;
    const Bstr url(address);
    VARIANT none;
    VariantInit(&none);
    browser_->Navigate(url.get(), &none, &none, &none, &none);
}

// The pane is laid out in device pixels from design pixels, so its page is zoomed by the same
// factor: the same part of the page then fills it at every scaling.
void BrowserPane::applyZoom() {
    zoom_ = browserZoomForDpi(dpiForWindow(window_));
    if (!browser_) return;
    VARIANT percent;
    VariantInit(&percent);
    percent.vt = VT_I4;
    percent.lVal = zoom_;
    // By default the engine keeps a zoom for its later windows and browser instances, the
    // user's own among them: OLECMDIDF_OPTICAL_ZOOM_NOPERSIST, handed in the out argument,
    // asks it not to. Each document gets the zoom anew instead (the navigation events).
    VARIANT flags;
    VariantInit(&flags);
    flags.vt = VT_I4;
    flags.lVal = OLECMDIDF_OPTICAL_ZOOM_NOPERSIST;
    // Fails harmlessly before the first document exists.
    browser_->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &percent, &flags);
    VariantClear(&flags);
}

void BrowserPane::resize() {
    auto inPlace = object_.query<IOleInPlaceObject>(IID_IOleInPlaceObject);
    if (!inPlace) return;
    RECT client{};
    GetClientRect(window_, &client);
    inPlace->SetObjectRects(&client, &client);
}

// The control is asked only while it lives; until it names its active object (on becoming
// UI-active) the control itself stands for it.
bool BrowserPane::translateKey(MSG& message) const {
    if (!browser_ || !site_) return false;
    ComPtr<IOleInPlaceActiveObject> active = site_->activeObject();
    if (!active) active = object_.query<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    return active && active->TranslateAccelerator(&message) == S_OK;
}

// Undoes embed() in reverse, whatever part of it succeeded.
void BrowserPane::release() {
    documents_.forgetAll(false);
    if (events_) events_->Unadvise(eventsCookie_);
    events_.reset();
    eventsCookie_ = 0;
    if (browser_) browser_->Stop();
    browser_.reset();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    object_.reset();
}

bool isBrowserPane(HWND window) {
    std::array<wchar_t, 64> name{};
    const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return length > 0 &&
           std::wstring_view(name.data(), static_cast<std::size_t>(length)) == kBrowserPaneClass;
}

// The browser pane that holds `window`, or the window itself if it is one.
HWND enclosingBrowserPane(HWND window) {
    for (; window != nullptr; window = GetAncestor(window, GA_PARENT)) {
        if (isBrowserPane(window)) return window;
        if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) return nullptr;
    }
    return nullptr;
}

const BrowserPane* paneState(HWND pane) {
    return objectOfWindow<const BrowserPane>(pane);
}

}  // namespace

void registerBrowserPaneClass() {
    static const ATOM atom = registerWindowClass({.name = kBrowserPaneClass,
                                                  .procedure = windowProcedure<BrowserPane>,
                                                  .backgroundColour = COLOR_WINDOW});
    (void)atom;
}

int browserZoomForDpi(UINT dpi) {
    return MulDiv(100, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

int browserZoomOfPane(HWND pane) {
    if (pane == nullptr || !isBrowserPane(pane)) return 0;
    const BrowserPane* state = paneState(pane);
    return state != nullptr ? state->zoom() : 0;
}

IUnknown* browserPaneSite(HWND pane) {
    if (pane == nullptr || !isBrowserPane(pane)) return nullptr;
    const BrowserPane* state = paneState(pane);
    if (state == nullptr || !state->site()) return nullptr;
    IUnknown* site = static_cast<IOleClientSite*>(state->site().get());
    site->AddRef();
    return site;
}

bool browserPaneHasBrowser(HWND pane) {
    if (pane == nullptr || !isBrowserPane(pane)) return false;
    const BrowserPane* state = paneState(pane);
    return state != nullptr && state->hasBrowser();
}

bool translateBrowserKey(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND pane = enclosingBrowserPane(message.hwnd);
    if (pane == nullptr) return false;
    const BrowserPane* state = paneState(pane);
    return state != nullptr && state->translateKey(message);
}

}  // namespace km::win32

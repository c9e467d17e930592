#include "platform/win32/controls/BrowserPane.h"

#include <windows.h>
// The COM headers need the base types first.
#include <docobj.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <ole2.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/GamePage.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/ComObject.h"
#include "platform/win32/controls/ExternalLinks.h"
#include "platform/win32/services/BrowserEmulation.h"
#include "platform/win32/window/Win32Dpi.h"
#include "platform/win32/window/Win32WindowClass.h"

namespace km::win32 {
namespace {

// --- Owned COM and BSTR values ---

template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
        if (pointer_ != nullptr) pointer_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over a reference the caller already holds.
    static ComPtr adopt(Interface* pointer) {
        ComPtr owned;
        owned.pointer_ = pointer;
        return owned;
    }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    void reset() {
        if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
    }
    // For functions that return a new reference through an out parameter.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&pointer_);
    }

    template <typename Other>
    ComPtr<Other> query(REFIID iid) const {
        ComPtr<Other> result;
        if (pointer_ != nullptr) pointer_->QueryInterface(iid, result.put());
        return result;
    }

  private:
    Interface* pointer_ = nullptr;
};

class Bstr {
  public:
    explicit Bstr(std::wstring_view text)
        : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }
    BSTR get() const { return value_; }

  private:
    BSTR value_;
};

// OLE wants a single-threaded apartment on the user-interface thread. The program normally
// set it up already; this only adds a reference, kept for the life of the process.
bool oleReady() {
    static const bool ready = SUCCEEDED(OleInitialize(nullptr));
    return ready;
}

// The IDispatch of an event sink: its source invokes it by DISPID and never asks for names or
// type information, so only Invoke is left to the sink.
class EventDispatch : public IDispatch {
  public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
};

// --- The container side of the embedding ---

// The engine scales pages for a DPI-aware host instead of its legacy way. The other flags stay
// at the control's defaults (its 3-D border, the pages' own scroll bars): the panes' crops are
// laid out for what the pages show with them.
constexpr DWORD kBrowserHostFlags = DOCHOSTUIFLAG_DPI_AWARE;

class BrowserPane;

// What the browser control talks to: client site, in-place site and frame (the pane window is
// all of them), the host of its documents' user interface, and the receiver of the control's
// events. Reference-counted by COM; the pane detaches it when it goes, so that late calls find
// no window.
class BrowserSite final : public ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame,
                                           IDocHostUIHandler, EventDispatch> {
  public:
    BrowserSite(HWND window, BrowserPane* pane) : window_(window), pane_(pane) {}
    void detach() {
        window_ = nullptr;
        pane_ = nullptr;
        activeObject_.reset();
    }
    // What the control named when it became UI-active; it takes the keys meant for the page.
    ComPtr<IOleInPlaceActiveObject> activeObject() const { return activeObject_; }

    // IUnknown
    void* interfaceFor(REFIID iid) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
            return static_cast<IOleClientSite*>(this);
        if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
            return static_cast<IOleInPlaceSite*>(this);
        if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame))
            return static_cast<IOleInPlaceFrame*>(this);
        if (IsEqualIID(iid, IID_IDocHostUIHandler)) return static_cast<IDocHostUIHandler*>(this);
        if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID_DWebBrowserEvents2))
            return static_cast<IDispatch*>(this);
        return nullptr;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker != nullptr) *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        if (container != nullptr) *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* window) override {
        if (window == nullptr) return E_POINTER;
        *window = window_;
        return window_ != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return window_ != nullptr ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                  LPRECT position, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no toolbars, menus or accelerators to share.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
        activeObject_.reset();
        if (object != nullptr && window_ != nullptr) {
            object->AddRef();
            activeObject_ = ComPtr<IOleInPlaceActiveObject>::adopt(object);
        }
        return S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDocHostUIHandler: the control's own menus, keys and drop handling stay as they are;
    // what the host adds is its host information.
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override {
        return S_FALSE;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
        if (key != nullptr) *key = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override {
        if (target != nullptr) *target = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetExternal(IDispatch** external) override {
        if (external != nullptr) *external = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
        if (translated != nullptr) *translated = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** filtered) override {
        if (filtered != nullptr) *filtered = nullptr;
        return S_FALSE;
    }

    // IDispatch, for DWebBrowserEvents2 only
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                        EXCEPINFO*, UINT*) override;

  private:
    ~BrowserSite() override = default;
    void zoomPane();
    void documentComplete(IDispatch* frame);
    void navigationComplete(IDispatch* frame);

    HWND window_;
    BrowserPane* pane_;
    // Holds the control while it is active: detach() breaks this cycle.
    ComPtr<IOleInPlaceActiveObject> activeObject_;
};

STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip,
                                           LPOLEINPLACEFRAMEINFO info) {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        info == nullptr) {
        return E_POINTER;
    }
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    RECT client{};
    if (window_ != nullptr) GetClientRect(window_, &client);
    *position = client;
    *clip = client;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_ != nullptr ? GetAncestor(window_, GA_ROOT) : nullptr;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

// The argument `index` counted from the first as declared (DISPPARAMS holds them in reverse),
// if it has the type `type`.
VARIANT* argument(DISPPARAMS* parameters, UINT index, VARTYPE type) {
    if (parameters == nullptr || parameters->rgvarg == nullptr || index >= parameters->cArgs)
        return nullptr;
    VARIANT* value = &parameters->rgvarg[parameters->cArgs - 1 - index];
    return value->vt == type ? value : nullptr;
}

void cancel(VARIANT* flag) {
    if (flag != nullptr && flag->pboolVal != nullptr) *flag->pboolVal = VARIANT_TRUE;
}

STDMETHODIMP BrowserSite::GetHostInfo(DOCHOSTUIINFO* info) {
    if (info == nullptr) return E_POINTER;
    info->dwFlags = kBrowserHostFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
}

STDMETHODIMP BrowserSite::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                 VARIANT*, EXCEPINFO*, UINT*) {
    switch (member) {
        case DISPID_NAVIGATECOMPLETE2:
        case DISPID_DOCUMENTCOMPLETE: {
            // A new document starts at the engine's own zoom: it gets the pane's again.
            zoomPane();
            // (pDisp, URL): the top page's or a frame's browser.
            VARIANT* frame = argument(parameters, 0, VT_DISPATCH);
            IDispatch* which = frame != nullptr ? frame->pdispVal : nullptr;
            if (member == DISPID_DOCUMENTCOMPLETE) {
                documentComplete(which);
            } else {
                navigationComplete(which);
            }
            return S_OK;
        }
        case DISPID_NEWWINDOW3: {
            // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl): a page wants a window of
            // its own; it gets the system browser instead of a bare Internet Explorer frame.
            cancel(argument(parameters, 1, VT_BYREF | VT_BOOL));
            VARIANT* url = argument(parameters, 4, VT_BSTR);
            if (url != nullptr && url->bstrVal != nullptr) {
                openExternalLink(std::wstring_view(url->bstrVal, SysStringLen(url->bstrVal)),
                                 SW_SHOWNORMAL);
            }
            return S_OK;
        }
        case DISPID_WINDOWCLOSING:
            // (IsChildWindow, Cancel): a page's window.close() must not tear the control down.
            cancel(argument(parameters, 1, VT_BYREF | VT_BOOL));
            return S_OK;
        default:
            return S_OK;
    }
}

// --- Text fields of the documents ---

// The documents' event interface (HTMLDocumentEvents2), which MinGW's uuid library lacks.
constexpr GUID kDocumentEvents = {
    0x3050f613, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

// Owned BSTR results of property reads.
std::wstring takeBstr(BSTR value) {
    std::wstring text = value != nullptr ? std::wstring(value, SysStringLen(value)) : L"";
    SysFreeString(value);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// An input one types text into, a textarea, or an element being edited.
bool isTextField(const ComPtr<IHTMLElement>& element) {
    if (!element) return false;
    BSTR tag = nullptr;
    element->get_tagName(&tag);
    const std::wstring name = takeBstr(tag);
    if (name == L"input") {
        auto input = element.query<IHTMLInputElement>(IID_IHTMLInputElement);
        if (!input) return false;
        BSTR type = nullptr;
        input->get_type(&type);
        const std::wstring kind = takeBstr(type);
        VARIANT_BOOL readOnly = VARIANT_FALSE;
        VARIANT_BOOL disabled = VARIANT_FALSE;
        input->get_readOnly(&readOnly);
        input->get_disabled(&disabled);
        static const std::wstring_view kTextKinds[] = {L"",    L"text",     L"search", L"email",
                                                       L"url", L"password", L"tel",    L"number"};
        return readOnly == VARIANT_FALSE && disabled == VARIANT_FALSE &&
               std::find(std::begin(kTextKinds), std::end(kTextKinds), kind) !=
                   std::end(kTextKinds);
    }
    if (name == L"textarea") {
        auto area = element.query<IHTMLTextAreaElement>(IID_IHTMLTextAreaElement);
        VARIANT_BOOL readOnly = VARIANT_FALSE;
        if (area) area->get_readOnly(&readOnly);
        return readOnly == VARIANT_FALSE;
    }
    auto edited = element.query<IHTMLElement3>(__uuidof(IHTMLElement3));
    VARIANT_BOOL editable = VARIANT_FALSE;
    if (edited) edited->get_isContentEditable(&editable);
    return editable != VARIANT_FALSE;
}

// Receives one document's focus events (HTMLDocumentEvents2) and keeps whether a text field of
// that document has the focus; tells the pane of every change.
class DocumentFocusSink final : public ComObject<EventDispatch> {
  public:
    explicit DocumentFocusSink(std::function<void()> changed) : changed_(std::move(changed)) {}
    void detach() { changed_ = nullptr; }
    bool textFieldFocused() const { return focused_; }

    void* interfaceFor(REFIID iid) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, kDocumentEvents))
            return static_cast<IDispatch*>(this);
        return nullptr;
    }
    // (pEvtObj): the element that took the focus is the event's source; on focus out the
    // field loses it, and the element that takes it next says so with its own focus in.
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                        EXCEPINFO*, UINT*) override {
        if (member != DISPID_HTMLDOCUMENTEVENTS2_ONFOCUSIN &&
            member != DISPID_HTMLDOCUMENTEVENTS2_ONFOCUSOUT)
            return S_OK;
        bool focused = false;
        if (member == DISPID_HTMLDOCUMENTEVENTS2_ONFOCUSIN && parameters != nullptr &&
            parameters->cArgs >= 1 && parameters->rgvarg[0].vt == VT_DISPATCH &&
            parameters->rgvarg[0].pdispVal != nullptr) {
            ComPtr<IHTMLEventObj> event;
            parameters->rgvarg[0].pdispVal->QueryInterface(IID_IHTMLEventObj, event.put());
            ComPtr<IHTMLElement> source;
            if (event) event->get_srcElement(reinterpret_cast<IHTMLElement**>(source.put()));
            focused = isTextField(source);
        }
        if (focused == focused_) return S_OK;
        focused_ = focused;
        if (changed_) {
            const auto changed = changed_;  // a copy: the pane may go while it runs
            changed();
        }
        return S_OK;
    }

  private:
    ~DocumentFocusSink() override = default;
    std::function<void()> changed_;
    bool focused_ = false;
};

// The documents of one browser control that are watched: the top page and each frame whose
// document the control lets us reach.
class DocumentFocusWatch {
  public:
    explicit DocumentFocusWatch(std::function<void()> changed) : changed_(std::move(changed)) {}
    ~DocumentFocusWatch() { forgetAll(false); }
    DocumentFocusWatch(const DocumentFocusWatch&) = delete;
    DocumentFocusWatch& operator=(const DocumentFocusWatch&) = delete;

    // `frame` is the IWebBrowser2 of the top page or a frame, as DocumentComplete names it.
    void watch(IDispatch* frame) {
        if (frame == nullptr) return;
        ComPtr<IWebBrowser2> browser;
        frame->QueryInterface(IID_IWebBrowser2, browser.put());
        ComPtr<IDispatch> document;
        if (!browser ||
            FAILED(browser->get_Document(reinterpret_cast<IDispatch**>(document.put()))) ||
            !document)
            return;
        ComPtr<IUnknown> identity = document.query<IUnknown>(IID_IUnknown);
        ComPtr<IUnknown> frameIdentity = browser.query<IUnknown>(IID_IUnknown);
        for (const Watched& watched : watched_)
            if (watched.document.get() == identity.get()) return;
        // The frame shows another document now: the old one speaks no more.
        forgetFrame(frameIdentity.get());
        auto container = document.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
        ComPtr<IConnectionPoint> point;
        if (!container || FAILED(container->FindConnectionPoint(
                              kDocumentEvents, reinterpret_cast<IConnectionPoint**>(point.put()))))
            return;
        auto sink = ComPtr<DocumentFocusSink>::adopt(new DocumentFocusSink(changed_));
        DWORD cookie = 0;
        if (FAILED(point->Advise(static_cast<IDispatch*>(sink.get()), &cookie))) {
            sink->detach();
            return;
        }
        watched_.push_back({frameIdentity, identity, point, cookie, sink});
    }
    // A frame navigated away from its document.
    void forgetFrame(IUnknown* frame) {
        const bool wasFocused = textFieldFocused();
        std::erase_if(watched_, [&](Watched& watched) {
            if (watched.frame.get() != frame) return false;
            stop(watched);
            return true;
        });
        if (wasFocused && !textFieldFocused() && changed_) changed_();
    }
    // A new top page, whose frames come with it; or the pane going, which wants no word of it.
    void forgetAll(bool tell = true) {
        const bool wasFocused = textFieldFocused();
        for (Watched& watched : watched_) stop(watched);
        watched_.clear();
        if (tell && wasFocused && changed_) changed_();
    }
    bool textFieldFocused() const {
        return std::any_of(watched_.begin(), watched_.end(),
                           [](const Watched& w) { return w.sink->textFieldFocused(); });
    }

  private:
    struct Watched {
        ComPtr<IUnknown> frame;
        ComPtr<IUnknown> document;
        ComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
        ComPtr<DocumentFocusSink> sink;
    };
    static void stop(Watched& watched) {
        watched.sink->detach();
        watched.point->Unadvise(watched.cookie);
    }

    std::function<void()> changed_;
    std::vector<Watched> watched_;
};

// --- The pane ---

class BrowserPane {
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
    void applyZoom();
    // The control's documents: each one that completes is watched, a new top page forgets the
    // old ones.
    void documentComplete(IDispatch* frame) { documents_.watch(frame); }
    void navigationComplete(IDispatch* frame);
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
    DocumentFocusWatch documents_{[this] { updateTextFieldFocus(); }};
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

void BrowserSite::zoomPane() {
    if (pane_ != nullptr) pane_->applyZoom();
}

void BrowserSite::documentComplete(IDispatch* frame) {
    if (pane_ != nullptr) pane_->documentComplete(frame);
}

void BrowserSite::navigationComplete(IDispatch* frame) {
    if (pane_ != nullptr) pane_->navigationComplete(frame);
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

#include "platform/win32/controls/BrowserSite.h"

#include <exdispid.h>

#include <string_view>

#include "platform/win32/controls/ExternalLinks.h"

namespace km::win32 {
namespace {

// The engine scales pages for a DPI-aware host instead of its legacy way. The other flags stay
// at the control's defaults (its 3-D border, the pages' own scroll bars): the panes' crops are
// laid out for what the pages show with them.
constexpr DWORD kBrowserHostFlags = DOCHOSTUIFLAG_DPI_AWARE;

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

}  // namespace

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

void BrowserSite::zoomPane() {
    if (pane_ != nullptr) pane_->applyZoom();
}

void BrowserSite::documentComplete(IDispatch* frame) {
    if (pane_ != nullptr) pane_->documentComplete(frame);
}

void BrowserSite::navigationComplete(IDispatch* frame) {
    if (pane_ != nullptr) pane_->navigationComplete(frame);
}

}  // namespace km::win32

#include "platform/win32/controls/DocumentFocusWatch.h"

#include <exdisp.h>
#include <mshtmdid.h>
#include <mshtml.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win32/controls/ComObject.h"

namespace km::win32 {
namespace {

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

// The key's code of a key event (pEvtObj), 0 where the event gives none.
long keyCodeOf(const DISPPARAMS* parameters) {
    if (parameters == nullptr || parameters->cArgs < 1 || parameters->rgvarg[0].vt != VT_DISPATCH ||
        parameters->rgvarg[0].pdispVal == nullptr)
        return 0;
    ComPtr<IHTMLEventObj> event;
    parameters->rgvarg[0].pdispVal->QueryInterface(IID_IHTMLEventObj, event.put());
    long code = 0;
    if (event) event->get_keyCode(&code);
    return code;
}

}  // namespace

// Receives one document's focus and key events (HTMLDocumentEvents2): keeps whether a text
// field of that document has the focus and tells the pane of every change, and tells it of every
// key the document receives.
class DocumentFocusSink final : public ComObject<EventDispatch> {
  public:
    DocumentFocusSink(std::function<void()> changed, DocumentKeyHeard keyHeard)
        : changed_(std::move(changed)), keyHeard_(std::move(keyHeard)) {}
    void detach() {
        changed_ = nullptr;
        keyHeard_ = nullptr;
    }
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
        if (member == DISPID_HTMLDOCUMENTEVENTS2_ONKEYDOWN ||
            member == DISPID_HTMLDOCUMENTEVENTS2_ONKEYUP) {
            const long code = keyCodeOf(parameters);
            if (keyHeard_ && code > 0) {
                const auto heard = keyHeard_;  // a copy: the pane may go while it runs
                heard(code, member == DISPID_HTMLDOCUMENTEVENTS2_ONKEYDOWN);
            }
            return S_OK;
        }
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
    DocumentKeyHeard keyHeard_;
    bool focused_ = false;
};

DocumentFocusWatch::DocumentFocusWatch(std::function<void()> changed, DocumentKeyHeard keyHeard)
    : changed_(std::move(changed)), keyHeard_(std::move(keyHeard)) {}

DocumentFocusWatch::~DocumentFocusWatch() {
    forgetAll(false);
}

void DocumentFocusWatch::watch(IDispatch* frame) {
    if (frame == nullptr) return;
    ComPtr<IWebBrowser2> browser;
    frame->QueryInterface(IID_IWebBrowser2, browser.put());
    ComPtr<IDispatch> document;
    if (!browser || FAILED(browser->get_Document(reinterpret_cast<IDispatch**>(document.put()))) ||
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
    auto sink = ComPtr<DocumentFocusSink>::adopt(new DocumentFocusSink(changed_, keyHeard_));
    DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<IDispatch*>(sink.get()), &cookie))) {
        sink->detach();
        return;
    }
    watched_.push_back({frameIdentity, identity, point, cookie, sink});
}

void DocumentFocusWatch::forgetFrame(IUnknown* frame) {
    const bool wasFocused = textFieldFocused();
    std::erase_if(watched_, [&](Watched& watched) {
        if (watched.frame.get() != frame) return false;
        stop(watched);
        return true;
    });
    if (wasFocused && !textFieldFocused() && changed_) changed_();
}

void DocumentFocusWatch::forgetAll(bool tell) {
    const bool wasFocused = textFieldFocused();
    for (Watched& watched : watched_) stop(watched);
    watched_.clear();
    if (tell && wasFocused && changed_) changed_();
}

bool DocumentFocusWatch::textFieldFocused() const {
    return std::any_of(watched_.begin(), watched_.end(),
                       [](const Watched& w) { return w.sink->textFieldFocused(); });
}

void DocumentFocusWatch::stop(Watched& watched) {
    watched.sink->detach();
    watched.point->Unadvise(watched.cookie);
}

}  // namespace km::win32

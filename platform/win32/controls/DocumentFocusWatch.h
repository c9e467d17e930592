#pragma once

#include <windows.h>
// The COM headers need the base types first.
#include <ocidl.h>
#include <ole2.h>

#include <functional>
#include <vector>

#include "platform/win32/controls/ComHelpers.h"

namespace km::win32 {

class DocumentFocusSink;

// What a document's keydown and keyup tell: the key's code, and whether it went down.
using DocumentKeyHeard = std::function<void(long keyCode, bool down)>;

// The documents of one browser control that are watched: the top page and each frame whose
// document the control lets us reach. `changed` hears whether a text field has the focus,
// `keyHeard` every key a watched document receives.
class DocumentFocusWatch {
  public:
    DocumentFocusWatch(std::function<void()> changed, DocumentKeyHeard keyHeard);
    ~DocumentFocusWatch();
    DocumentFocusWatch(const DocumentFocusWatch&) = delete;
    DocumentFocusWatch& operator=(const DocumentFocusWatch&) = delete;

    // `frame` is the IWebBrowser2 of the top page or a frame, as DocumentComplete names it.
    void watch(IDispatch* frame);
    // A frame navigated away from its document.
    void forgetFrame(IUnknown* frame);
    // A new top page, whose frames come with it; or the pane going, which wants no word of it.
    void forgetAll(bool tell = true);
    bool textFieldFocused() const;

  private:
    struct Watched {
        ComPtr<IUnknown> frame;
        ComPtr<IUnknown> document;
        ComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
        ComPtr<DocumentFocusSink> sink;
    };
    static void stop(Watched& watched);

    std::function<void()> changed_;
    DocumentKeyHeard keyHeard_;
    std::vector<Watched> watched_;
};

}  // namespace km::win32

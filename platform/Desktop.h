#pragma once

#include <string_view>

#include "platform/WindowTable.h"

namespace km::platform {

class Window;

// Services of the desktop that are not tied to one window of ours.
class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual Size screenSize() const = 0;
    // The part of the primary monitor that windows may cover: the screen less its task bars and
    // docks, in the same pixels as screenSize.
    virtual Rect workArea() const = 0;
    // The platform's visual style for our controls; variant 1 main windows, 2 tool windows.
    virtual void applyThemedLook(int variant) = 0;
    // A message box with one OK button; returns when the user has dismissed it.
    virtual void showMessage(const Window* owner, std::string_view text,
                             std::string_view title) = 0;
    // Same, with the error icon: for failures the user must hear of.
    virtual void showError(const Window* owner, std::string_view text, std::string_view title) = 0;
    // Opens a web or mail address with the system's default handler, maximised and activated.
    virtual void openAddress(std::string_view address) = 0;
};

}  // namespace km::platform

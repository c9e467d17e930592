#pragma once

#include "platform/Desktop.h"

namespace km::gtk {

// The desktop as GTK sees it: the primary monitor, GTK message dialogs, xdg-open.
class GtkDesktop final : public platform::Desktop {
  public:
    platform::Size screenSize() const override;
    platform::Rect workArea() const override;
    // GTK draws every control with the desktop's theme already; the variants change nothing.
    void applyThemedLook(int) override {}
    void showMessage(const platform::Window* owner, std::string_view text,
                     std::string_view title) override;
    void showError(const platform::Window* owner, std::string_view text,
                   std::string_view title) override;
    // Maximised and activated is the system browser's own choice on Linux desktops.
    void openAddress(std::string_view address) override;
};

// At the end of the session nobody is left to click "OK" and the program must get on with its
// way out: answers every message box that is open, so that each one's loop returns, and lets no
// later one wait.
void endMessageBoxes();

}  // namespace km::gtk

#pragma once

#include "platform/Desktop.h"

namespace km::win32 {

class Win32Desktop final : public platform::Desktop {
  public:
    Win32Desktop() = default;
    // Waits for addresses still being handed to the shell: the program opens one on its way out.
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    platform::Size screenSize() const override;
    platform::Rect workArea() const override;
    void applyThemedLook(int variant) override;
    void showMessage(const platform::Window* owner, std::string_view text,
                     std::string_view title) override;
    void showError(const platform::Window* owner, std::string_view text,
                   std::string_view title) override;
    void openAddress(std::string_view address) override;
};

}  // namespace km::win32

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace km::fake {

struct ShownMessage {
    std::string text;
    std::string title;
    bool isError = false;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

class FakeDesktop final : public platform::Desktop {
  public:
    platform::Size screenSize() const override { return screen_; }
    // The whole screen unless a test puts a task bar on it.
    platform::Rect workArea() const override {
        return workArea_.value_or(platform::Rect{0, 0, screen_.width, screen_.height});
    }
    void applyThemedLook(int variant) override { themedLooks_.push_back(variant); }
    void showMessage(const platform::Window* owner, std::string_view text,
                     std::string_view title) override;
    void showError(const platform::Window* owner, std::string_view text,
                   std::string_view title) override;
    void openAddress(std::string_view address) override { opened_.emplace_back(address); }

    void setScreenSize(platform::Size size) { screen_ = size; }
    void setWorkArea(platform::Rect area) { workArea_ = area; }
    // Runs while a message box is open, as the user reading it.
    void setMessageHandler(std::function<void(const ShownMessage&)> handler) {
        onMessage_ = std::move(handler);
    }
    const std::vector<ShownMessage>& messages() const { return messages_; }
    const std::vector<std::string>& openedAddresses() const { return opened_; }
    const std::vector<int>& themedLooks() const { return themedLooks_; }

  private:
    platform::Size screen_{1366, 768};
    std::optional<platform::Rect> workArea_;
    std::function<void(const ShownMessage&)> onMessage_;
    std::vector<ShownMessage> messages_;
    std::vector<std::string> opened_;
    std::vector<int> themedLooks_;
};

}  // namespace km::fake

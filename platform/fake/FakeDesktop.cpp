#include "platform/fake/FakeDesktop.h"

namespace km::fake {

void FakeDesktop::showMessage(const platform::Window*, std::string_view text,
                              std::string_view title) {
    messages_.push_back({std::string(text), std::string(title), false});
    if (onMessage_) onMessage_(messages_.back());
}

void FakeDesktop::showError(const platform::Window*, std::string_view text,
                            std::string_view title) {
    messages_.push_back({std::string(text), std::string(title), true});
    if (onMessage_) onMessage_(messages_.back());
}

}  // namespace km::fake

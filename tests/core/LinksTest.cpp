#include <gtest/gtest.h>

#include "platform/core/Links.h"

namespace km::platform {
namespace {

TEST(OpenableLink, OnlyWebAndMailAddressesReachTheDesktop) {
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/x?y=1", true},
        {"mailto:someone@example.com", true},
        {"https://www.morvane.example/游戏", true},
        {"file:///C:/Windows/win.ini", false},
        {"javascript:alert(1)", false},
        {"C:\\Windows\\notepad.exe", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"notepad", false},
        {"ftp://a.example/", false},
        {"http:/example.com", false},
        {"http://", false},
        {"mailto:", false},
        {"", false},
        {"http://example.com/\r\nfile:x", false},
        {" http://example.com/", false},
        {"https://a.example/ --help", false},
        {"https://a.example/\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableLink(c.address), c.openable) << c.address;
}

}  // namespace
}  // namespace km::platform

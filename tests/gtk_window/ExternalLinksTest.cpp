#include <gtest/gtest.h>

#include "platform/gtk/controls/ExternalLinks.h"

namespace km::gtk {
namespace {

struct LinkCase {
    const char* address;
    bool openable;
};

class OpenableLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OpenableLink, OnlyWebAndMailAddressesReachTheDesktop) {
    EXPECT_EQ(isOpenableLink(GetParam().address), GetParam().openable) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenableLink,
    ::testing::Values(LinkCase{"https://www.morvane.example/", true},
                      LinkCase{"http://guide.zenkaro.example/a?b=c", true},
                      LinkCase{"HTTPS://WWW.MORVANE.EXAMPLE/", true},
                      LinkCase{"mailto:zenkaro@morvane.example", true}, LinkCase{"https://", false},
                      LinkCase{"mailto:", false}, LinkCase{"file:///etc/passwd", false},
                      LinkCase{"javascript:alert(1)", false}, LinkCase{"/usr/bin/xterm", false},
                      LinkCase{"--help", false}, LinkCase{"https://a.example/ --help", false},
                      LinkCase{"https://a.example/\n", false}, LinkCase{"", false},
                      LinkCase{"ftp://a.example/", false}));

}  // namespace
}  // namespace km::gtk

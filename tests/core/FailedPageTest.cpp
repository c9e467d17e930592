#include <gtest/gtest.h>

#include "platform/core/FailedPage.h"

namespace km::platform {
namespace {

TEST(EscapeHtml, MarkupSignsShowAsThemselves) {
    EXPECT_EQ(escapeHtml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(escapeHtml("无法打开"), "无法打开");
}

TEST(FailedPage, NamesTheAddressAndTheReasonEscapedInsideTheShownPart) {
    const std::string page = failedPageHtml("http://x/<script>", "a&b", {20, 18, 280, 40});
    EXPECT_NE(page.find("无法打开页面：http://x/&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<p>a&amp;b</p>"), std::string::npos);
    EXPECT_NE(page.find("left:20px;top:18px;width:280px;height:40px"), std::string::npos);
    EXPECT_NE(page.find("F5"), std::string::npos);
}

}  // namespace
}  // namespace km::platform

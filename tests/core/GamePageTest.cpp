#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/GamePage.h"

namespace km::platform {
namespace {

struct OptionCase {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> page;
};

TEST(GamePageOption, TakesThePageAfterTheOptionOrAfterItsEqualsSign) {
    const std::vector<OptionCase> cases = {
        {"none", {}, std::nullopt},
        {"other arguments", {"--verbose", "page.html"}, std::nullopt},
        {"separate", {"--game-page", "http://127.0.0.1:8000/"}, "http://127.0.0.1:8000/"},
        {"joined", {"--game-page=file:///C:/游戏/index.html"}, "file:///C:/游戏/index.html"},
        {"last one counts", {"--game-page", "a", "--game-page=b"}, "b"},
        {"without its page", {"--game-page"}, std::nullopt},
        {"empty page", {"--game-page="}, std::nullopt},
        {"a longer option is another", {"--game-pages=x"}, std::nullopt},
        {"the page may look like an option", {"--game-page", "--x"}, "--x"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gamePageOption(c.arguments), c.page);
    }
}

TEST(AddressToLoad, IsTheRedirectedPageForEachRedirectedAddressAndTheAddressOtherwise) {
    redirectAddress("https://zenkaro.example/", "http://127.0.0.1/game");
    redirectAddress("https://www.morvane.example/zenkaro/", "http://127.0.0.1/game");
    EXPECT_EQ(addressToLoad("https://zenkaro.example/"), "http://127.0.0.1/game");
    EXPECT_EQ(addressToLoad("https://www.morvane.example/zenkaro/"), "http://127.0.0.1/game");
    EXPECT_EQ(addressToLoad("https://www.morvane.example/ad49.html"),
              "https://www.morvane.example/ad49.html");
    EXPECT_EQ(addressToLoad("https://zenkaro.example"), "https://zenkaro.example");
}

}  // namespace
}  // namespace km::platform

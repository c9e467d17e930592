#pragma once

namespace km::classic {

// The pages this edition shows or opens. They live on reserved example domains until the
// maker's real addresses are handed over.
inline constexpr char kOfficialGameSite[] = "https://zenkaro.example/";
inline constexpr char kMakerGamePage[] = "https://www.morvane.example/zenkaro/";
inline constexpr char kAdvertPage[] = "https://www.morvane.example/ad49.html";
inline constexpr char kTickerPage[] = "https://www.morvane.example/gundong.html";
inline constexpr char kMakerSite[] = "https://www.morvane.example/";

// Line 14 of the help text: how players reach the maker.
inline constexpr char kMakerContactLine[] =
    "联系我们：www.morvane.example  邮箱 zenkaro@morvane.example";

}  // namespace km::classic

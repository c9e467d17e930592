#pragma once

namespace km::shell {

// Every address keymapper shows or opens. They live on reserved example domains until the
// maker's real addresses are handed over; the three start pages share one folder of one host.
inline constexpr char kPagesFolder[] = "https://www.morvane.example/zenkaro/v21/";
inline constexpr char kGamePage[] = "https://www.morvane.example/zenkaro/v21/game.html";
inline constexpr char kTickerPage[] = "https://www.morvane.example/zenkaro/v21/gd.html";
inline constexpr char kAdvertPage[] = "https://www.morvane.example/zenkaro/v21/ad.html";

// The maker's web site: opened by "关于Morvane" and at every exit, and linked from the help.
inline constexpr char kMakerSite[] = "https://www.morvane.example/";
inline constexpr char kContactMail[] = "zenkaro@morvane.example";

// The players' guide that the last line of the help points to.
inline constexpr char kGuideSite[] = "https://guide.zenkaro.example/";
inline constexpr char kGuideSiteName[] = "Zenkaro新手指南";

}  // namespace km::shell

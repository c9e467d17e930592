#include "shell/HelpText.h"

#include <array>

#include "shell/WebAddresses.h"

namespace km::shell {

namespace {

std::string link(std::string_view address, std::string_view text) {
    return "<a href=\"" + std::string(address) + "\">" + std::string(text) + "</a>";
}

std::string makerSiteLine() {
    return "Morvane网" + link(kMakerSite, kMakerSite);
}

std::string contactLine() {
    return "帖，或" +
           link(std::string("mailto:") + kContactMail, std::string("E_mail：") + kContactMail);
}

std::string guideLine() {
    return ">>>>点击进入" + link(kGuideSite, kGuideSiteName);
}

}  // namespace

// One row per line of the text; the boxes that show it fit their font to these lines rather
// than breaking them anew.
std::string helpText() {
    const std::array<std::string, 33> lines = {
        "    ",
        makerSiteLine(),
        "",
        "<b>使用说明：</b><font color=\"#ff0000\">可随时按F1调出本窗口</font>",
        "",
        // One green run over two lines: the warning reads as one sentence.
        "<font color=\"#008000\">原先的键位仍然有效，自定义键位应设置成不与原先键位冲突避免",
        "造成“卡机”现象</font>",
        "",
        "第一次使用请设置热键，可点击右上角菜单，或按F8",
        "",
        "本软件为绿色版，不添加任何文件，卸载时直接删除即可。",
        "",
        "Vantorelv2.1版，如有建议或意见，请登陆Morvane网Zenkaro专区发",
        contactLine(),
        "",
        "<b>Vantorelv2.1版</b>",
        "由于Beta3版没发现什么大问题，也没收到过多的建议，所以就不怎",
        "么改动了。",
        "1.以Beta3为原版，大幅度消减界面元素",
        "2.新增最小化到系统托盘功能",
        "3.增强一键多按功能",
        "",
        "关于使用本软件改键时,进行聊天等操作会导致软件停止响应的事件.",
        "我是这么解释的:由于在游戏内进行聊天等操作时,改键同时也在进",
        "行,因此聊天的按键也会加入到改键的行列,造成软件冲突,导致游戏",
        "崩溃.",
        "建议:在进行聊天等操作时(主要是在城镇内,因为我发现在副本或者",
        "决斗场中不能进行聊天操作),手动关闭改键,或者按下快捷键F12,这",
        "样就避免了软件冲突造成的程序崩溃的现象.",
        "",
        "* KeySetting.hh是我的配置，可以用记事本打开编辑",
        "",
        guideLine(),
    };
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

}  // namespace km::shell

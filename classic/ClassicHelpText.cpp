#include "classic/ClassicHelpText.h"

#include <array>

#include "classic/ClassicAddresses.h"

namespace km::classic {

std::string classicHelpText() {
    static constexpr std::array<const char*, 15> kLines = {
        "本脚本方便Zenkaro玩家操作",
        "可以自定义Zenkaro按键",
        "暂不支持方向键的改键",
        "简要说明",
        "C  （攻击键）",
        "X  （跳跃键）",
        "键盘技能热键ASDQW",
        "JK （JumpKick即跳踢，熊猫的选择）",
        "左冲刺",
        "右冲刺",
        "",
        "注意按键速度不要太快，基本上是终止上个动作后才继续按",
        "",
        kMakerContactLine,
        "关注Morvane网，您的支持是我们最大的动力",
    };
    std::string text;
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += kLines[i];
    }
    return text;
}

}  // namespace km::classic

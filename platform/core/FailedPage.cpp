#include "platform/core/FailedPage.h"

namespace km::platform {

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string failedPageHtml(std::string_view address, std::string_view reason, const Rect& shown) {
    const auto px = [](int value) { return std::to_string(value) + "px"; };
    // One line per fact, cut at the edge of what shows rather than wrapped out of sight: a
    // pane that shows one line shows what could not be opened.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>无法打开页面</title><style>"
           "html,body{margin:0;padding:0;overflow:hidden;background:#fff;}"
           "div{position:fixed;box-sizing:border-box;overflow:hidden;padding:1px 4px;"
           "left:" +
           px(shown.left) + ";top:" + px(shown.top) + ";width:" + px(shown.width) +
           ";height:" + px(shown.height) +
           ";font:12px/14px \"WenQuanYi Zen Hei Mono\",\"WenQuanYi Zen Hei\",sans-serif;"
           "color:#000;}"
           "p{margin:0;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;}"
           "</style></head><body><div><p>无法打开页面：" +
           escapeHtml(address) + "</p><p>" + escapeHtml(reason) +
           "</p><p>按F5或点“刷新”可重新载入。</p></div></body></html>";
}

}  // namespace km::platform

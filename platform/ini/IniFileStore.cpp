#include "platform/ini/IniFileStore.h"

#include <initializer_list>

#include "platform/ini/IniFileText.h"
#include "platform/ini/IniText.h"

namespace km::platform {
namespace {

// Builds text by appending; GCC 12 warns falsely (-Wrestrict) about chains of operator+.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
}

bool isUtf8Text(std::string_view text) {
    return ini::encodingOf(text) == ini::Encoding::Utf8;
}

}  // namespace

std::string IniFileStore::toFileText(std::string_view utf8, bool fileIsUtf8) const {
    return fileIsUtf8 ? std::string(utf8) : codec_.utf8ToGbk(utf8);
}

std::optional<std::string> IniFileStore::readItem(std::string_view path, std::string_view section,
                                                  std::string_view key) const {
    std::optional<std::string> bytes = files_.readFile(path);
    if (!bytes) return std::nullopt;
    std::string text = ini::decodeFile(*bytes).text;
    bool utf8 = isUtf8Text(text);
    std::optional<std::string> value =
        ini::findValue(text, toFileText(section, utf8), toFileText(key, utf8));
    if (!value || utf8) return value;
    return codec_.gbkToUtf8(*value);
}

Status IniFileStore::writeItems(std::string_view path, std::span<const IniItem> items) {
    ini::FileText file;
    if (files_.fileExists(path)) {
        // Starting afresh would throw away whatever the unreadable file holds.
        std::optional<std::string> current = files_.readFile(path);
        if (!current) return Status::failure(joined({"无法读取文件 ", path, "，未保存"}));
        file = ini::decodeFile(*current);
    }
    std::string& text = file.text;
    bool utf8 = isUtf8Text(text);
    for (const IniItem& item : items) {
        std::optional<std::string> changed =
            ini::setValue(text, toFileText(item.section, utf8), toFileText(item.key, utf8),
                          toFileText(item.value, utf8));
        if (!changed) {
            return Status::failure(
                joined({"无法写入文件 ", path, "：名称无效 [", item.section, "] ", item.key}));
        }
        text = std::move(*changed);
    }
    Status saved = files_.replaceFile(path, ini::encodeFile(file));
    if (!saved.ok && saved.error.find(path) == std::string::npos) {
        saved.error = joined({"无法写入文件 ", path, "：", saved.error});
    }
    return saved;
}

}  // namespace km::platform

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

std::vector<std::optional<std::string>> IniFileStore::readItems(
    std::string_view path, std::span<const IniKey> keys) const {
    std::vector<std::optional<std::string>> values(keys.size());
    std::optional<std::string> bytes = files_.readFile(path);
    if (!bytes) return values;
    const std::string text = ini::decodeFile(*bytes).text;
    bytes.reset();
    const bool utf8 = isUtf8Text(text);
    const ini::Document document(text);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::optional<std::string> value =
            document.find(toFileText(keys[i].section, utf8), toFileText(keys[i].key, utf8));
        if (value && !utf8) value = codec_.gbkToUtf8(*value);
        values[i] = std::move(value);
    }
    return values;
}

Status IniFileStore::writeItems(std::string_view path, std::span<const IniItem> items) {
    ini::FileText file;
    if (files_.fileExists(path)) {
        // Starting afresh would throw away whatever the unreadable file holds.
        std::string whyNot;
        std::optional<std::string> current = files_.read(path, whyNot);
        if (!current)
            return Status::failure(joined({"无法读取文件 ", path, "：", whyNot, "，未保存"}));
        file = ini::decodeFile(*current);
    }
    const bool utf8 = isUtf8Text(file.text);
    ini::Document document(file.text);
    for (const IniItem& item : items) {
        if (!document.set(toFileText(item.section, utf8), toFileText(item.key, utf8),
                          toFileText(item.value, utf8))) {
            return Status::failure(
                joined({"无法写入文件 ", path, "：名称无效 [", item.section, "] ", item.key}));
        }
    }
    file.text = document.text();
    Status saved = files_.replaceFile(path, ini::encodeFile(file));
    if (!saved.ok && saved.error.find(path) == std::string::npos) {
        saved.error = joined({"无法写入文件 ", path, "：", saved.error});
    }
    return saved;
}

}  // namespace km::platform

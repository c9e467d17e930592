#include "engine/BindingSlots.h"

#include <vector>

#include "platform/Conversions.h"

namespace km::engine {

std::string slotName(int slot) {
    return "key" + intToText(slot);
}

std::string keySettingsPath(const platform::FileSystem& files) {
    return platform::pathBesideProgram(files, kKeySettingsFileName);
}

HotkeyValue readBinding(const platform::FileSystem& files, const platform::IniStore& ini,
                        int slot) {
    const auto text = ini.readItem(keySettingsPath(files), kKeySettingsSection, slotName(slot));
    return textToInt(text.value_or(""));
}

Bindings loadBindings(const platform::FileSystem& files, const platform::IniStore& ini) {
    std::vector<platform::IniKey> keys;
    keys.reserve(kSlotCount);
    for (int slot = 1; slot <= kSlotCount; ++slot)
        keys.push_back({kKeySettingsSection, slotName(slot)});
    const auto texts = ini.readItems(keySettingsPath(files), keys);
    Bindings values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = textToInt(texts[i].value_or(""));
    return values;
}

Status saveBindings(const platform::FileSystem& files, platform::IniStore& ini,
                    const Bindings& values) {
    std::vector<platform::IniItem> items;
    items.reserve(kSlotCount);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        items.push_back({kKeySettingsSection, slotName(slot),
                         intToText(values[static_cast<std::size_t>(slot - 1)])});
    }
    return ini.writeItems(keySettingsPath(files), items);
}

}  // namespace km::engine

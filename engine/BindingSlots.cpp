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
    Bindings values{};
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        values[static_cast<std::size_t>(slot - 1)] = readBinding(files, ini, slot);
    }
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

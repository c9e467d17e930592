#include "enhancement/EnhancementSettings.h"

#include <vector>

#include "platform/Conversions.h"

namespace km::enhancement {

EnhancementSettings EnhancementSettings::initial() {
    EnhancementSettings settings;
    constexpr std::array<HotkeyValue, kMacroCount> kTriggers = {48, 57, 56, 55, 54};
    for (int m = 1; m <= kMacroCount; ++m)
        settings.macro(m).trigger = kTriggers[static_cast<std::size_t>(m - 1)];
    settings.delayText = "10";
    return settings;
}

std::string macroName(int m) {
    return kTriggerSection + intToText(m);
}

std::string stepName(int m, int s) {
    return macroName(m) + "_" + intToText(s);
}

std::string enhancementFilePath(const platform::FileSystem& files) {
    return platform::pathBesideProgram(files, kEnhancementFileName);
}

Status saveEnhancementSettings(const platform::FileSystem& files, platform::IniStore& ini,
                               const EnhancementSettings& settings) {
    std::vector<platform::IniItem> items;
    items.push_back({kDelaySection, kDelayKey, settings.delayText});
    for (int m = 1; m <= kMacroCount; ++m) {
        items.push_back({kTriggerSection, macroName(m), intToText(settings.macro(m).trigger)});
    }
    for (int m = 1; m <= kMacroCount; ++m) {
        for (int s = 1; s <= kStepsPerMacro; ++s) {
            items.push_back({macroName(m), stepName(m, s), intToText(settings.step(m, s))});
        }
    }
    return ini.writeItems(enhancementFilePath(files), items);
}

void loadEnhancementSettings(const platform::FileSystem& files, const platform::IniStore& ini,
                             EnhancementSettings& settings) {
    // One read of the file for all fifty-six items, taken in the order they are listed here.
    std::vector<platform::IniKey> keys = {{kDelaySection, kDelayKey}};
    for (int m = 1; m <= kMacroCount; ++m) keys.push_back({kTriggerSection, macroName(m)});
    for (int s = 1; s <= kStepsPerMacro; ++s) {
        for (int m = 1; m <= kMacroCount; ++m) keys.push_back({macroName(m), stepName(m, s)});
    }
    const auto texts = ini.readItems(enhancementFilePath(files), keys);
    auto text = texts.begin();
    settings.delayText = text++->value_or(settings.delayText);
    for (int m = 1; m <= kMacroCount; ++m)
        settings.macro(m).trigger = textToInt(text++->value_or(""));
    for (int s = 1; s <= kStepsPerMacro; ++s) {
        for (int m = 1; m <= kMacroCount; ++m)
            settings.step(m, s) = truncateToInt(textToNumber(text++->value_or("")));
    }
}

}  // namespace km::enhancement

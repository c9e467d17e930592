#pragma once

#include <array>
#include <string>

#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/Result.h"
#include "platform/Types.h"

namespace km::enhancement {

inline constexpr int kMacroCount = 5;
inline constexpr int kStepsPerMacro = 10;

struct EnhancementMacro {
    HotkeyValue trigger = 0;
    std::array<HotkeyValue, kStepsPerMacro> steps{};
};

// The five macros and the wait after each step, as the user typed it (milliseconds).
struct EnhancementSettings {
    std::array<EnhancementMacro, kMacroCount> macros{};
    std::string delayText;

    // The keys 0, 9, 8, 7, 6 as triggers, no steps, a wait of "10".
    static EnhancementSettings initial();

    // Macros and steps are numbered from 1, as the window and the file name them.
    EnhancementMacro& macro(int m) { return macros[static_cast<std::size_t>(m - 1)]; }
    const EnhancementMacro& macro(int m) const { return macros[static_cast<std::size_t>(m - 1)]; }
    HotkeyValue& step(int m, int s) { return macro(m).steps[static_cast<std::size_t>(s - 1)]; }
    HotkeyValue step(int m, int s) const { return macro(m).steps[static_cast<std::size_t>(s - 1)]; }
};

// Step s of macro m has the number (m - 1) * 10 + s, 1 to 50.
constexpr int stepNumber(int m, int s) {
    return (m - 1) * kStepsPerMacro + s;
}

inline constexpr char kEnhancementFileName[] = "mykey.ini";
inline constexpr char kDelaySection[] = "延迟";
inline constexpr char kDelayKey[] = "时间";
inline constexpr char kTriggerSection[] = "热键";

// "热键" and m: the section of macro m's steps, and the key of its trigger.
std::string macroName(int m);
// "热键", m, "_", s: the key of step s of macro m, and the name of its box.
std::string stepName(int m, int s);

std::string enhancementFilePath(const platform::FileSystem& files);

// Writes all 56 items in their order in one atomic replacement of mykey.ini; other items of the
// file stay. A failure leaves the old file untouched and says why.
Status saveEnhancementSettings(const platform::FileSystem& files, platform::IniStore& ini,
                               const EnhancementSettings& settings);

// Reads all 56 items: a missing delay keeps the current text, every missing key value reads 0.
void loadEnhancementSettings(const platform::FileSystem& files, const platform::IniStore& ini,
                             EnhancementSettings& settings);

}  // namespace km::enhancement

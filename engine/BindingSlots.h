#pragma once

#include <array>
#include <string>

#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/Result.h"
#include "platform/Types.h"

namespace km::engine {

// The 26 binding slots, key1 to key26, and their file KeySetting.hh beside the program.
inline constexpr int kSlotCount = 26;
using Bindings = std::array<HotkeyValue, kSlotCount>;  // index 0 holds slot 1

inline constexpr char kKeySettingsFileName[] = "KeySetting.hh";
inline constexpr char kKeySettingsSection[] = "UserSetting";

// "key" and the slot number: slot 7 is key7.
std::string slotName(int slot);

// The program directory, the separator and "KeySetting.hh", built afresh at each call.
std::string keySettingsPath(const platform::FileSystem& files);

// The slot's value as the file holds it at this moment; 0 for a missing file or item.
HotkeyValue readBinding(const platform::FileSystem& files, const platform::IniStore& ini, int slot);

// readBinding for slots 1 to 26, from one read of the file.
Bindings loadBindings(const platform::FileSystem& files, const platform::IniStore& ini);

// Writes all 26 items in slot order, in one atomic replacement of the file. Other sections and
// keys of the file stay as they were. A failure leaves the old file untouched and says why.
Status saveBindings(const platform::FileSystem& files, platform::IniStore& ini,
                    const Bindings& values);

}  // namespace km::engine

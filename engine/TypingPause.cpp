#include "engine/TypingPause.h"

#include "engine/BindingSlots.h"

namespace km::engine {

bool readPauseWhileTyping(const platform::FileSystem& files, const platform::IniStore& ini) {
    const auto text = ini.readItem(keySettingsPath(files), kOptionsSection, kPauseWhileTypingKey);
    return text && *text == "1";
}

Status savePauseWhileTyping(const platform::FileSystem& files, platform::IniStore& ini, bool on) {
    const platform::IniItem item{kOptionsSection, kPauseWhileTypingKey, on ? "1" : "0"};
    return ini.writeItems(keySettingsPath(files), std::span(&item, 1));
}

}  // namespace km::engine

#include "engine/TypingPause.h"

#include "engine/BindingSlots.h"

namespace km::engine {

bool readOption(const platform::FileSystem& files, const platform::IniStore& ini, const char* key) {
    const auto text = ini.readItem(keySettingsPath(files), kOptionsSection, key);
    return text && *text == "1";
}

Status saveOption(const platform::FileSystem& files, platform::IniStore& ini, const char* key,
                  bool on) {
    const platform::IniItem item{kOptionsSection, key, on ? "1" : "0"};
    return ini.writeItems(keySettingsPath(files), std::span(&item, 1));
}

bool readPauseWhileTyping(const platform::FileSystem& files, const platform::IniStore& ini) {
    return readOption(files, ini, kPauseWhileTypingKey);
}

Status savePauseWhileTyping(const platform::FileSystem& files, platform::IniStore& ini, bool on) {
    return saveOption(files, ini, kPauseWhileTypingKey, on);
}

}  // namespace km::engine

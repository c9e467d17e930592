#pragma once

#include <atomic>
#include <memory>

#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/Result.h"

namespace km::engine {

// The option "pause remapping while typing", kept in KeySetting.hh beside the bindings, which
// both programs read.
inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kPauseWhileTypingKey[] = "PauseWhileTyping";
inline constexpr char kPauseWhileTypingMenuItem[] = "输入文字时暂停改键";
// Short enough for the 90 pixels of the status bar's remap part, which eight characters are not.
inline constexpr char kTypingPausedText[] = "输入中暂停";

// An on/off item of [Options]: on only for the value 1; a missing file or item, 0 and
// anything else are off. Saved as 1 or 0 in one atomic replacement of the file; every other
// item stays as it was.
bool readOption(const platform::FileSystem& files, const platform::IniStore& ini, const char* key);
Status saveOption(const platform::FileSystem& files, platform::IniStore& ini, const char* key,
                  bool on);

bool readPauseWhileTyping(const platform::FileSystem& files, const platform::IniStore& ini);
// Writes 1 or 0 in one atomic replacement of the file; every other item stays as it was.
Status savePauseWhileTyping(const platform::FileSystem& files, platform::IniStore& ini, bool on);

// Whether trigger keys step aside right now: the one flag through which the user-interface
// thread tells the input thread, which reads it at each key-down of a trigger. Set while the
// option is on and a text field of the game pane has the keyboard focus.
class PauseFlag {
  public:
    void set(bool paused) { paused_.store(paused, std::memory_order_release); }
    bool isSet() const { return paused_.load(std::memory_order_acquire); }

  private:
    std::atomic<bool> paused_{false};
};

using SharedPauseFlag = std::shared_ptr<PauseFlag>;

}  // namespace km::engine

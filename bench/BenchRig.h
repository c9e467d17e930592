#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/RemapMode.h"
#include "engine/SequencePlayer.h"
#include "enhancement/MacroPlayback.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/MemoryFileSystem.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"

namespace km::bench {

// Every key registers, each with a fresh identifier; no system is asked.
class CountingHotkeys final : public platform::HotkeyService {
  public:
    HotkeyId registerHotkey(NativeHandle, NativeHandle, platform::ModifierSet,
                            HotkeyValue key) override {
        return key == 0 ? kNoHotkeyId : nextId_++;
    }
    void unregisterHotkey(NativeHandle, HotkeyId) override {}

  private:
    HotkeyId nextId_ = 1;
};

// Notes the clock at every synthesis request, first thing, and sends nothing.
class RecordingKeys final : public platform::KeySynthesizer {
  public:
    explicit RecordingKeys(std::function<platform::MonotonicTime()> clock);
    bool sendKeys(std::span<const HotkeyValue> keys) override;

    const std::vector<platform::MonotonicTime>& times() const { return times_; }
    void clear() { times_.clear(); }

  private:
    std::function<platform::MonotonicTime()> clock_;
    std::vector<platform::MonotonicTime> times_;
};

// Remap mode started over a KeySetting.hh that binds every trigger and game-key slot.
class RemapRig {
  public:
    RemapRig(platform::KeySynthesizer& keys, platform::Scheduler& scheduler);
    // The identifier that the trigger-table entry (0 to 13) was registered under.
    HotkeyId idOfEntry(std::size_t entry) const { return remap_->tables().triggers[entry].id; }
    engine::RemapMode& remap() { return *remap_; }

  private:
    fake::MemoryFileSystem files_;
    platform::IconvGbkCodec codec_;
    platform::IniFileStore ini_{files_, codec_};
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    CountingHotkeys hotkeys_;
    engine::SequencePlayer player_;
    std::unique_ptr<engine::RemapMode> remap_;
};

// Key enhancement started with macro 1 holding ten keys and the given delay text.
class MacroRig {
  public:
    MacroRig(platform::KeySynthesizer& keys, platform::Scheduler& scheduler, std::string delay);
    HotkeyId idOfMacro(int m) const {
        return playback_->macroHotkeyIds()[static_cast<std::size_t>(m - 1)];
    }
    enhancement::KeyEnhancement& playback() { return *playback_; }

  private:
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    CountingHotkeys hotkeys_;
    enhancement::EnhancementSettings settings_ = enhancement::EnhancementSettings::initial();
    enhancement::SettingsMacroSource source_{settings_};
    std::unique_ptr<enhancement::KeyEnhancement> playback_;
};

}  // namespace km::bench

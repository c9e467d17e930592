#pragma once

// The engine set up for timing, shared by the native benchmarks and the Windows one: the caller
// brings the hotkey service, the text codec, the key synthesiser and the scheduler to measure.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/RemapMode.h"
#include "engine/SequencePlayer.h"
#include "enhancement/MacroPlayback.h"
#include "platform/TextCodec.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/MemoryFileSystem.h"
#include "platform/ini/IniFileStore.h"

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

// Sends nothing, so that timing runs type no keys anywhere.
class SilentKeys final : public platform::KeySynthesizer {
  public:
    bool sendKeys(std::span<const HotkeyValue>) override { return true; }
};

// Notes the clock first thing at every synthesis request, forwards the request, and notes the
// clock again when the forwarded call returns.
class RecordingKeys final : public platform::KeySynthesizer {
  public:
    RecordingKeys(std::function<platform::MonotonicTime()> clock, platform::KeySynthesizer& next);
    bool sendKeys(std::span<const HotkeyValue> keys) override;

    const std::vector<platform::MonotonicTime>& calls() const { return calls_; }
    const std::vector<platform::MonotonicTime>& returns() const { return returns_; }
    void clear();

  private:
    std::function<platform::MonotonicTime()> clock_;
    platform::KeySynthesizer& next_;
    std::vector<platform::MonotonicTime> calls_;
    std::vector<platform::MonotonicTime> returns_;
};

// Remap mode started over a KeySetting.hh that binds slot n to the letter 'A' + n - 1, so that
// every trigger and game-key slot is bound.
class RemapRig {
  public:
    RemapRig(platform::HotkeyService& hotkeys, const platform::TextCodec& codec,
             platform::KeySynthesizer& keys, platform::Scheduler& scheduler);
    // The key and identifier of the trigger-table entry (0 to 13).
    HotkeyValue keyOfEntry(std::size_t entry) const { return remap_->tables().triggers[entry].key; }
    HotkeyId idOfEntry(std::size_t entry) const { return remap_->tables().triggers[entry].id; }
    engine::RemapMode& remap() { return *remap_; }
    bool idle() const { return player_.runningCount() == 0; }

  private:
    fake::MemoryFileSystem files_;
    platform::IniFileStore ini_;
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    engine::SequencePlayer player_;
    std::unique_ptr<engine::RemapMode> remap_;
};

// Key enhancement started with macro 1 holding ten keys and the given delay text; the
// triggers are the initial ones (macro 1 on the key 0).
class MacroRig {
  public:
    MacroRig(platform::HotkeyService& hotkeys, platform::KeySynthesizer& keys,
             platform::Scheduler& scheduler, std::string delay);
    HotkeyValue keyOfMacro(int m) const { return settings_.macro(m).trigger; }
    HotkeyId idOfMacro(int m) const {
        return playback_->macroHotkeyIds()[static_cast<std::size_t>(m - 1)];
    }
    enhancement::KeyEnhancement& playback() { return *playback_; }
    bool idle() const { return playback_->runningPlaybacks() == 0; }

  private:
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    enhancement::EnhancementSettings settings_ = enhancement::EnhancementSettings::initial();
    enhancement::SettingsMacroSource source_{settings_};
    std::unique_ptr<enhancement::KeyEnhancement> playback_;
};

}  // namespace km::bench

#pragma once

// The engine set up for timing on the caller's thread: the caller brings the text codec, the key
// synthesiser and the scheduler to measure; presses are made by the rig itself.

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "engine/SequencePlayer.h"
#include "enhancement/MacroPlayback.h"
#include "platform/TextCodec.h"
#include "platform/core/InputThreadCore.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/MemoryFileSystem.h"
#include "platform/ini/IniFileStore.h"

namespace km::bench {

// Counts the tasks of the scheduler it forwards to that have not run yet.
class CountingScheduler final : public platform::Scheduler {
  public:
    explicit CountingScheduler(platform::Scheduler& next) : next_(next) {}
    platform::MonotonicTime now() const override { return next_.now(); }
    platform::TimerId callAt(platform::MonotonicTime when, std::function<void()> task) override;
    void cancel(platform::TimerId id) override;
    std::size_t pending() const { return pending_.size(); }

  private:
    platform::Scheduler& next_;
    std::set<platform::TimerId> pending_;
};

// An input thread on the caller's own thread, a backend of the input thread core like the
// others: the system holds every key, sends go to the given synthesiser, and press() reports a
// key-down and its key-up as the hook does, so the press is matched by the core and answered
// at once.
class InlineInput final : public platform::InputThreadCore {
  public:
    InlineInput(platform::KeySynthesizer& keys, platform::Scheduler& scheduler);
    ~InlineInput() override;
    // A press of `key` with no modifier held.
    void press(HotkeyValue key);

  protected:
    bool holdKey(HotkeyId, platform::ModifierSet, HotkeyValue) override { return true; }
    void releaseKey(HotkeyId) override {}
    platform::SentKeys sendToSystem(std::span<const HotkeyValue> keys) override;
    void wake() override { runRequests(); }
    bool onInputThread() const override { return true; }
    platform::Scheduler& scheduler() override { return scheduler_; }

  private:
    platform::KeySynthesizer& keys_;
    platform::Scheduler& scheduler_;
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
    RemapRig(const platform::TextCodec& codec, platform::KeySynthesizer& keys,
             platform::Scheduler& scheduler);
    // The key and identifier of the trigger-table entry (0 to 13).
    HotkeyValue keyOfEntry(std::size_t entry) const { return remap_->tables().triggers[entry].key; }
    HotkeyId idOfEntry(std::size_t entry) const { return remap_->tables().triggers[entry].id; }
    void pressEntry(std::size_t entry) { input_.press(keyOfEntry(entry)); }
    bool idle() const { return scheduler_.pending() == 0; }

  private:
    CountingScheduler scheduler_;
    InlineInput input_;
    fake::MemoryFileSystem files_;
    platform::IniFileStore ini_;
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<chrome::RemapMode> remap_;
};

// Key enhancement started with macro 1 holding ten keys and the given delay text; the
// triggers are the initial ones (macro 1 on the key 0).
class MacroRig {
  public:
    MacroRig(platform::KeySynthesizer& keys, platform::Scheduler& scheduler, std::string delay);
    HotkeyValue keyOfMacro(int m) const { return settings_.macro(m).trigger; }
    HotkeyId idOfMacro(int m) const {
        return playback_->macroHotkeyIds()[static_cast<std::size_t>(m - 1)];
    }
    void pressMacro(int m) { input_.press(keyOfMacro(m)); }
    bool idle() const { return scheduler_.pending() == 0; }

  private:
    CountingScheduler scheduler_;
    InlineInput input_;
    fake::FakeWindowSystem windows_;
    std::unique_ptr<platform::Window> window_;
    enhancement::EnhancementSettings settings_ = enhancement::EnhancementSettings::initial();
    enhancement::SettingsMacroSource source_{settings_};
    std::unique_ptr<enhancement::KeyEnhancement> playback_;
};

}  // namespace km::bench

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/KeySequence.h"
#include "platform/KeySynthesis.h"
#include "platform/Scheduler.h"

namespace km::engine {

// Plays key sequences without ever blocking: the first step goes out at once, every later step
// is a task on the scheduler. Step i is due at the later of its planned moment (the sequence's
// start plus the waits before it) and the moment step i - 1 actually went out plus its wait:
// on time nothing shifts, and a late step pushes the rest back instead of letting every
// overdue step go out together (the game reads keys that arrive together as one press). Each
// sequence keeps its own source and position; any number run side by side. Destroying the
// player cancels every step still to come.
class SequencePlayer {
  public:
    SequencePlayer(platform::KeySynthesizer& keys, platform::Scheduler& scheduler);
    ~SequencePlayer();
    SequencePlayer(const SequencePlayer&) = delete;
    SequencePlayer& operator=(const SequencePlayer&) = delete;

    void play(std::unique_ptr<StepSource> steps);
    // Every step still to come of every sequence is dropped. Each step is a whole tap or chord,
    // so no key of ours is left down by it.
    void cancelAll();

    // The moment a sequence played now starts, on the scheduler's clock.
    platform::MonotonicTime now() const { return scheduler_.now(); }

    // Sequences that have a step or a final wait still to come.
    std::size_t runningCount() const { return running_.size(); }

  private:
    struct Playback {
        std::unique_ptr<StepSource> steps;
        platform::MonotonicTime planned{};
        platform::MonotonicTime due{};
        platform::TimerId timer = 0;
    };

    void advance(std::uint64_t playbackId);

    platform::KeySynthesizer& keys_;
    platform::Scheduler& scheduler_;
    std::map<std::uint64_t, Playback> running_;
    std::uint64_t nextPlaybackId_ = 1;
};

// A sequence whose steps are all known when it starts.
class FixedSteps final : public StepSource {
  public:
    explicit FixedSteps(std::span<const KeyStep> steps) : steps_(steps.begin(), steps.end()) {}
    std::optional<KeyStep> next() override {
        if (position_ == steps_.size()) return std::nullopt;
        return steps_[position_++];
    }

  private:
    std::vector<KeyStep> steps_;
    std::size_t position_ = 0;
};

}  // namespace km::engine

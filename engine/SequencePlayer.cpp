#include "engine/SequencePlayer.h"

#include <algorithm>

namespace km::engine {

SequencePlayer::SequencePlayer(platform::KeySynthesizer& keys, platform::Scheduler& scheduler)
    : keys_(keys), scheduler_(scheduler) {}

SequencePlayer::~SequencePlayer() {
    cancelAll();
}

void SequencePlayer::cancelAll() {
    for (auto& [id, playback] : running_) {
        if (playback.timer != 0) scheduler_.cancel(playback.timer);
    }
    running_.clear();
}

void SequencePlayer::play(std::unique_ptr<StepSource> steps) {
    const std::uint64_t id = nextPlaybackId_++;
    const platform::MonotonicTime start = scheduler_.now();
    running_.emplace(id, Playback{std::move(steps), start, start, 0});
    advance(id);
}

void SequencePlayer::advance(std::uint64_t playbackId) {
    auto found = running_.find(playbackId);
    if (found == running_.end()) return;
    Playback& playback = found->second;
    playback.timer = 0;
    // Steps that are due go out now; a wait of 0 means "at once", not "on the next tick".
    while (playback.due <= scheduler_.now()) {
        std::optional<KeyStep> step = playback.steps->next();
        if (!step) {
            running_.erase(found);
            return;
        }
        const platform::MonotonicTime sent = scheduler_.now();
        keys_.sendKeys(step->request());
        playback.planned += step->waitAfter;
        playback.due = std::max(playback.planned, sent + step->waitAfter);
    }
    playback.timer = scheduler_.callAt(playback.due, [this, playbackId] { advance(playbackId); });
}

}  // namespace km::engine

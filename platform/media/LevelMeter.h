#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/media/AudioQueueTypes.h"

namespace velora::platform::media {

// The levels of the audio being played: each block written is measured
// (root mean square and peak for each channel) and kept until played past.
// Not thread-safe.
class LevelMeter {
public:
    explicit LevelMeter(std::uint32_t channels) : channels_(channels) {}

    // Measures `frames` interleaved frames that start at frame `firstFrame`.
    void measure(const float* samples, std::size_t frames, std::uint64_t firstFrame);
    // The levels of the block that holds frame `playedFrame`; zeros when none.
    std::vector<AudioQueueLevelMeterState> levelsAt(std::uint64_t playedFrame);
    void reset() { blocks_.clear(); }

private:
    struct Block {
        std::uint64_t endFrame;
        std::vector<AudioQueueLevelMeterState> levels;
    };
    std::uint32_t channels_;
    std::deque<Block> blocks_;
};

}  // namespace velora::platform::media

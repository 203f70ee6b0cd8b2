/*
 * Keeps a queue of measured blocks: measure adds at the back, levelsAt drops played ones from the
 * front. Both count on frame numbers that rise until reset empties the queue.
 */
#include "platform/media/LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace velora::platform::media {

void LevelMeter::measure(const float* samples, std::size_t frames, std::uint64_t firstFrame) {
    if (frames == 0) return;
    std::vector<double> squares(channels_, 0.0);
    Block block{firstFrame + frames, std::vector<AudioQueueLevelMeterState>(channels_)};
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::uint32_t channel = 0; channel < channels_; ++channel) {
            const float sample = std::fabs(samples[frame * channels_ + channel]);
            squares[channel] += double(sample) * sample;
            block.levels[channel].peakPower = std::max(block.levels[channel].peakPower, std::min(sample, 1.0f));
        }
    }
    for (std::uint32_t channel = 0; channel < channels_; ++channel) {
        // The division is sound because empty blocks returned early.
        block.levels[channel].averagePower = static_cast<float>(std::min(1.0, std::sqrt(squares[channel] / frames)));
    }
    blocks_.push_back(std::move(block));
}

// The last block is kept even when played past. With blocks ending at 100 and 200, frame 100 drops
// the first, and frame 250 still gets the second's levels.
std::vector<AudioQueueLevelMeterState> LevelMeter::levelsAt(std::uint64_t playedFrame) {
    while (!blocks_.empty() && blocks_.front().endFrame <= playedFrame && blocks_.size() > 1) blocks_.pop_front();
    if (blocks_.empty()) return std::vector<AudioQueueLevelMeterState>(channels_);
    return blocks_.front().levels;
}

}  // namespace velora::platform::media

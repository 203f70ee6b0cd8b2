#pragma once

#include <functional>

#include "platform/media/AudioSink.h"

namespace velora::platform::media {

// An output without sound. Paced, it plays at the rate of the run loop's
// clock (a ManualClock in tests): the frames played are those the clock has
// passed while playing, at most those written. A writer that falls behind
// catches up at once, so no time is lost when a manual clock jumps ahead.
// Unpaced, every frame written counts as played at once (for measuring the
// decoding alone).
class NullAudioSink final : public AudioSink {
public:
    NullAudioSink(double sampleRate, std::uint32_t channels, bool paced);

    // Every frame written to any null output of the process so far, for
    // tests that count what a player played. Any thread.
    static std::uint64_t framesWrittenInProcess();
    // For tests that listen to what a player played: every later write to a
    // null output of the process goes to `listener` too, on the writing
    // thread; an empty one stops it.
    using WriteListener = std::function<void(const float* samples, std::size_t frames, std::uint32_t channels)>;
    static void setWriteListener(WriteListener listener);

    void write(const float* samples, std::size_t frames) override;
    std::uint64_t writtenFrames() const override { return written_; }
    std::uint64_t playedFrames() override;
    void pause() override;
    void resume() override;
    void reset() override;
    TimePoint whenBuffered(std::uint64_t frames) override;

private:
    double sampleRate_;
    std::uint32_t channels_;
    bool paced_;
    bool playing_ = false;
    std::uint64_t written_ = 0;
    Duration playingTime_{};  // clock time spent playing since the reset
    TimePoint since_;         // when playingTime_ was last brought up to date

    void catchUp();
};

}  // namespace velora::platform::media

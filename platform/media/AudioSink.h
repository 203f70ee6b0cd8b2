#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/foundation/Clock.h"
#include "platform/media/Namespace.h"

namespace velora::platform::media {

// Where an output queue's audio goes: interleaved 32-bit float frames at the
// queue's rate and channel count. Counts start at 0 and restart at reset();
// a new sink is paused. Used by one queue under its lock; not thread-safe.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    virtual void write(const float* samples, std::size_t frames) = 0;
    virtual std::uint64_t writtenFrames() const = 0;
    virtual std::uint64_t playedFrames() = 0;
    std::uint64_t bufferedFrames() { return writtenFrames() - playedFrames(); }
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops what is not played yet; counts restart at 0, paused.
    virtual void reset() = 0;
    // The clock time at which no more than `frames` wait to be played,
    // reckoned from the same reading of the clock as the frames played; that
    // reading itself when it holds already or while paused.
    virtual TimePoint whenBuffered(std::uint64_t frames) = 0;
};

}  // namespace velora::platform::media

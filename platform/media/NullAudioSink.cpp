/*
 * Stands in for an audio device by counting frames and measuring clock time spent playing. Writes
 * only raise the counters and feed the listener; the played position is worked out on demand,
 * after catchUp has added the time since the last call.
 */
#include "platform/media/NullAudioSink.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace velora::platform::media {

namespace {

std::atomic<std::uint64_t>& framesOfProcess() {
    static std::atomic<std::uint64_t> frames{0};
    return frames;
}

struct ListenerSlot {
    std::mutex mutex;
    NullAudioSink::WriteListener listener;
};

ListenerSlot& listenerSlot() {
    static ListenerSlot slot;
    return slot;
}

}  // namespace

std::uint64_t NullAudioSink::framesWrittenInProcess() { return framesOfProcess(); }

void NullAudioSink::setWriteListener(WriteListener listener) {
    std::lock_guard lock(listenerSlot().mutex);
    listenerSlot().listener = std::move(listener);
}

NullAudioSink::NullAudioSink(double sampleRate, std::uint32_t channels, bool paced)
    : sampleRate_(sampleRate), channels_(channels), paced_(paced) {}

// Must run before playing_ changes, so that the time gone by is counted under the old state.
void NullAudioSink::catchUp() {
    const TimePoint now = Clock::current().now();
    if (playing_) playingTime_ += now - since_;
    since_ = now;
}

void NullAudioSink::write(const float* samples, std::size_t frames) {
    written_ += frames;
    framesOfProcess() += frames;
    // The lock is held during the call, so a listener must not call setWriteListener, and
    // replacing one waits for a running call to end.
    std::lock_guard lock(listenerSlot().mutex);
    if (listenerSlot().listener) listenerSlot().listener(samples, frames, channels_);
}

std::uint64_t NullAudioSink::playedFrames() {
    if (!paced_) return written_;
    catchUp();
    const auto clockFrames = static_cast<std::uint64_t>(std::floor(toSeconds(playingTime_) * sampleRate_));
    return std::min(written_, clockFrames);
}

void NullAudioSink::pause() {
    catchUp();
    playing_ = false;
}

void NullAudioSink::resume() {
    catchUp();
    playing_ = true;
}

void NullAudioSink::reset() {
    written_ = 0;
    playingTime_ = {};
    playing_ = false;
    since_ = Clock::current().now();
}

TimePoint NullAudioSink::whenBuffered(std::uint64_t frames) {
    if (!paced_) return Clock::current().now();
    // This also brings since_ up to now.
    const std::uint64_t played = playedFrames();
    if (!playing_ || written_ - played <= frames) return since_;
    // With 4800 frames unplayed, 2400 asked for and 48000 Hz, the wait is 0.05 s. The added
    // nanosecond makes up for the cast rounding down.
    const double seconds = double(written_ - played - frames) / sampleRate_;
    return since_ + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)) + std::chrono::nanoseconds(1);
}

}  // namespace velora::platform::media

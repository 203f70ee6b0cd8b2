/*
 * Keeps a streamed track's duration and position, fed by one call per tick, playing or stalled.
 */
#include "Classes/media/StreamProgress.h"

#include "Classes/Namespace.h"

namespace velora::app {

void StreamProgress::restart() {
    ticks_ = 0;
    duration_ = 0;
}

bool StreamProgress::tickPlaying(double duration, double progress) {
    // A duration of 0 is taken again at each tick until one is known.
    const bool takesDuration = duration_ == 0 || ticks_ == kTicksBeforeDurationAgain;
    if (takesDuration) duration_ = static_cast<float>(duration);
    progress_ = static_cast<float>(progress);
    ++ticks_;
    return takesDuration;
}

std::optional<float> StreamProgress::tickStalled(float shown) {
    // The test on duration_ also keeps percent from dividing by zero. At 60 of 200 seconds this
    // returns 30, and the step counts from the next stalled tick.
    if (shown <= 10 || duration_ <= 0) return std::nullopt;
    const float moved = percent();
    progress_ += kEstimatedStep;
    return moved;
}

}  // namespace velora::app

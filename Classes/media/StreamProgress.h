#pragma once

#include <optional>

#include "Classes/Namespace.h"

namespace velora::app {

// Where the position bar of a streamed track stands, in percent of the
// track's duration. A stream's duration firms up as it plays, so it is taken
// at the first playing tick and once more thirty ticks later; while the
// stream stalls past the bar's first tenth, the bar moves on by an estimate.
class StreamProgress {
public:
    static constexpr int kTicksBeforeDurationAgain = 30;
    static constexpr float kEstimatedStep = 0.12f;

    // A new track: its duration is taken again at its first tick.
    void restart();
    // A tick of a playing stream at `progress` seconds of `duration`; true
    // when it took the duration, for the screen to show.
    bool tickPlaying(double duration, double progress);
    // A tick of a stalled stream with the bar at `shown`: where it moves, if
    // it does.
    std::optional<float> tickStalled(float shown);

    // The duration shown, 0 before the first playing tick.
    float duration() const { return duration_; }
    float percent() const { return progress_ * 100 / duration_; }

private:
    float duration_ = 0;
    int ticks_ = 0;
    float progress_ = 0;
};

}  // namespace velora::app

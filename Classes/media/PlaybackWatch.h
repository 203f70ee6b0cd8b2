#pragma once

#include <functional>
#include <memory>

#include "Classes/media/AudioStreamPlayer.h"
#include "platform/foundation/Timer.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What tells the music screen of its player: a tick every tenth of a second
// while ticks run, and the status changes of one stream player at a time.
// Neither comes once this is gone. Main thread only.
class PlaybackWatch {
public:
    static constexpr double kTickSeconds = 0.1;

    PlaybackWatch(std::function<void()> onTick, std::function<void()> onStreamChange);
    ~PlaybackWatch();
    PlaybackWatch(const PlaybackWatch&) = delete;
    PlaybackWatch& operator=(const PlaybackWatch&) = delete;

    // Ticks from now on; ticks already running start over.
    void startTicks();
    void stopTicks();
    bool isTicking() const { return timer_ != nullptr; }
    // The changes of `streamer` come from now on, no longer those of the one
    // watched before.
    void watch(const std::shared_ptr<AudioStreamPlayer>& streamer);

private:
    std::function<void()> onTick_;
    std::function<void()> onStreamChange_;
    TimerRef timer_;
};

}  // namespace velora::app

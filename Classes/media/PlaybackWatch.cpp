/*
 * Turns a repeating main-loop timer and one stream player's status notifications into two
 * callbacks. Both sources reach the object through a raw this, so the destructor ends both.
 */
#include "Classes/media/PlaybackWatch.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

PlaybackWatch::PlaybackWatch(std::function<void()> onTick, std::function<void()> onStreamChange)
    : onTick_(std::move(onTick)), onStreamChange_(std::move(onStreamChange)) {}

PlaybackWatch::~PlaybackWatch() {
    stopTicks();
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PlaybackWatch::startTicks() {
    // Replacing timer_ without this would leave the old timer repeating, out of reach of
    // stopTicks.
    stopTicks();
    timer_ = RunLoop::main().addTimer(seconds(kTickSeconds), true, [this](Timer&) { onTick_(); });
}

void PlaybackWatch::stopTicks() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void PlaybackWatch::watch(const std::shared_ptr<AudioStreamPlayer>& streamer) {
    auto& center = NotificationCenter::defaultCenter();
    // Removal goes by name alone, so it works without knowing the streamer watched before.
    center.removeObserver(this, AudioStreamPlayer::kStatusChangedNotification);
    center.addObserver(this, AudioStreamPlayer::kStatusChangedNotification, streamer.get(),
                       [this](const Notification&) { onStreamChange_(); });
}

}  // namespace velora::app

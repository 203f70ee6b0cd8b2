#include "platform/media/MoviePlayerController.h"

#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/URLAsset.h"

namespace velora::platform::media {

MoviePlayerController::MoviePlayerController(Url contentURL) : url_(std::move(contentURL)) {
    const void* sender = this;
    playback_ = std::make_shared<MoviePlayback>(URLAsset(url_).location(), [sender](MoviePlayback::Ending ending) {
        RunLoop::main().post([sender, ending] {
            NotificationCenter::defaultCenter().post(
                kPlaybackDidFinishNotification, sender,
                Dict::make({{kPlaybackDidFinishReasonUserInfoKey, static_cast<int>(ending)}}));
        });
    });
    thread_ = std::make_unique<RunLoopThread>("MoviePlayer");
}

MoviePlayerController::~MoviePlayerController() {
    thread_.reset();  // no pump runs after this
}

void MoviePlayerController::play() {
    if (!playback_->play()) return;
    RunLoop& loop = thread_->runLoop();
    loop.post([playback = playback_, &loop] { playback->pump(loop, playback); });
}

void MoviePlayerController::pause() { playback_->pause(); }

void MoviePlayerController::stop() { playback_->stop(); }

MoviePlayerController::PlaybackState MoviePlayerController::playbackState() const {
    switch (playback_->state()) {
    case MoviePlayback::State::Playing:
        return kPlaybackStatePlaying;
    case MoviePlayback::State::Paused:
        return kPlaybackStatePaused;
    default:
        return kPlaybackStateStopped;
    }
}

}  // namespace velora::platform::media

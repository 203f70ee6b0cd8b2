/*
 * Connects a movie playback to the main thread and to a thread of its own. Commands go straight to
 * the shared playback, and when play() or a seek asks for work, a pump is posted to the player's
 * run loop. Results travel the other way: the end and each picture are posted to the main loop,
 * where they become a notification or a new image in the view.
 */
#include "platform/media/MoviePlayerController.h"

#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/URLAsset.h"

namespace velora::platform::media {

MoviePlayerController::MoviePlayerController(Url contentURL)
    : url_(std::move(contentURL)), view_(std::make_shared<MoviePlayerView>(CGRect{})) {
    const void* sender = this;
    const auto finished = [sender](MoviePlayback::Ending ending) {
        // Posted, not called directly, because the playback reports with its mutex locked; an
        // observer asking for playbackState() at that moment would deadlock.
        RunLoop::main().post([sender, ending] {
            NotificationCenter::defaultCenter().post(
                kPlaybackDidFinishNotification, sender,
                Dict::make({{kPlaybackDidFinishReasonUserInfoKey, static_cast<int>(ending)}}));
        });
    };
    // Held weakly, so a picture still queued when the view goes away is dropped.
    std::weak_ptr<MoviePlayerView> view = view_;
    const auto pictureReady = [view](std::shared_ptr<const graphics::Bitmap> picture) {
        RunLoop::main().post([view, picture = std::move(picture)] {
            if (auto shown = view.lock()) shown->showPicture(picture);
        });
    };
    playback_ = std::make_shared<MoviePlayback>(URLAsset(url_).location(), finished, pictureReady);
    thread_ = std::make_unique<RunLoopThread>("MoviePlayer");
}

MoviePlayerController::~MoviePlayerController() {
    thread_.reset();  // no pump runs after this
}

void MoviePlayerController::play() {
    if (playback_->play()) pumpOnPlayerThread();
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    if (playback_->seek(seconds)) pumpOnPlayerThread();
}

void MoviePlayerController::pumpOnPlayerThread() {
    RunLoop& loop = thread_->runLoop();
    // The copied pointer keeps the playback alive until the task has run; the loop belongs to
    // thread_.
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

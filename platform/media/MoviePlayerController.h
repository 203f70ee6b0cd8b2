#pragma once

#include <memory>

#include "platform/foundation/RunLoopThread.h"
#include "platform/foundation/Url.h"
#include "platform/media/MoviePlayback.h"
#include "platform/media/MoviePlayerView.h"

namespace velora::platform::media {

// The platform's movie player: plays a file or URL for its duration on the
// run loop's clock, its pictures in view() and its sound on the audio
// output. Frames above 8192 pixels a side or 50 megapixels end playback as
// an error. When playback ends, fails
// or is stopped it posts "MPMoviePlayerPlaybackDidFinishNotification" on the
// main thread, sender this player, with the reason under
// "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey" (0 ended, 1 error, 2 the
// user exited: stop()). Operations belong to the main thread.
class MoviePlayerController {
public:
    static constexpr const char* kPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
    static constexpr const char* kPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
    enum PlaybackState { kPlaybackStateStopped = 0, kPlaybackStatePlaying = 1, kPlaybackStatePaused = 2 };

    explicit MoviePlayerController(Url contentURL);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const Url& contentURL() const { return url_; }
    void play();
    void pause();
    void stop();
    PlaybackState playbackState() const;
    double currentPlaybackTime() const { return playback_->currentTime(); }
    // Seconds, within the duration once that is known; paused, the picture
    // of that moment is shown.
    void setCurrentPlaybackTime(double seconds);
    // Seconds; 0 until the file has been opened by play().
    double duration() const { return playback_->duration(); }
    // Pixels; zero until the file has been opened.
    CGSize naturalSize() const { return playback_->naturalSize(); }
    // Shows the frame due, asked to display again at each new one.
    const std::shared_ptr<MoviePlayerView>& view() const { return view_; }

private:
    Url url_;
    std::shared_ptr<MoviePlayerView> view_;
    std::shared_ptr<MoviePlayback> playback_;
    std::unique_ptr<RunLoopThread> thread_;

    void pumpOnPlayerThread();
};

}  // namespace velora::platform::media

#pragma once

#include <memory>

#include "platform/foundation/RunLoopThread.h"
#include "platform/foundation/Url.h"
#include "platform/media/MoviePlayback.h"

namespace velora::platform::media {

// The platform's movie player (its playback, without a view): plays a file
// or URL for its duration on the run loop's clock, decoding its frames and,
// with no window to show them in, dropping them. When playback ends, fails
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
    // Seconds; 0 until the file has been opened by play().
    double duration() const { return playback_->duration(); }

private:
    Url url_;
    std::shared_ptr<MoviePlayback> playback_;
    std::unique_ptr<RunLoopThread> thread_;
};

}  // namespace velora::platform::media

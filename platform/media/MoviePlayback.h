#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/MediaSource.h"

namespace velora::platform::media {

// The playback model behind a movie player: the file is opened on the
// player's thread and its packets are decoded (libavcodec) as the run loop's
// clock reaches their times; with no window to show them, the frames are
// dropped. At the end, on an error or a stop, `finished` is called once with
// the reason, on the player's thread; play() after that starts again from
// the beginning. The control operations may be called
// from any thread; pump() runs on the player's thread.
class MoviePlayback {
public:
    enum class State { Stopped, Playing, Paused };
    enum class Ending { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
    using Finished = std::function<void(Ending)>;

    MoviePlayback(std::string location, Finished finished);

    // Starts, resumes or restarts; answers whether pump() should run.
    bool play();
    void pause();
    void stop();
    State state() const;
    double currentTime() const;
    double duration() const;

    // Opens the file on first use, decodes what the clock has reached and
    // sets a timer on `loop` for the next packet.
    void pump(RunLoop& loop, const std::shared_ptr<MoviePlayback>& self);

private:
    const std::string location_;
    const Finished finished_;
    mutable std::mutex mutex_;
    State state_ = State::Stopped;
    bool ended_ = false;
    Duration played_{};  // clock time spent playing
    TimePoint since_;
    std::unique_ptr<MediaSource> source_;
    std::map<int, CodecContextPtr> decoders_;
    PacketPtr pending_;  // read but not yet due
    FramePtr frame_;
    double duration_ = 0;
    TimerRef timer_;

    double playedSecondsLocked() const;
    bool openLocked();
    // Decodes and drops the packets due by `until` (seconds); the next
    // packet's time, or a negative number at the end of the file.
    double decodeUntilLocked(double until);
    void endLocked(Ending ending);
};

}  // namespace velora::platform::media

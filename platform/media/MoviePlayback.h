#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/AudioSink.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/MediaSource.h"
#include "platform/media/SampleConverter.h"

namespace velora::platform::media {

// The playback model behind a movie player: the file is opened on the
// player's thread and its packets are decoded (libavcodec) as the run loop's
// clock reaches their times. The video track's latest frame becomes a
// picture, converted there and handed to `pictureReady` on the player's
// thread; the audio track goes to the output that
// AudioOutput chooses. Frames larger than FramePicture's limits end playback
// as an error. At the end, on an error or a stop, `finished` is called once
// with the reason, on the player's thread; play() after that starts again
// from the beginning. The control operations may be called from any thread;
// pump() runs on the player's thread.
class MoviePlayback {
public:
    enum class State { Stopped, Playing, Paused };
    enum class Ending { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
    using Finished = std::function<void(Ending)>;
    using PictureReady = std::function<void(std::shared_ptr<const graphics::Bitmap>)>;

    MoviePlayback(std::string location, Finished finished, PictureReady pictureReady = {});
    ~MoviePlayback();

    // Starts, resumes or restarts; answers whether pump() should run.
    bool play();
    void pause();
    void stop();
    // Moves the position (within the duration once known); the next pump()
    // decodes from there, paused or not. Answers whether it should run.
    bool seek(double position);
    State state() const;
    double currentTime() const;
    double duration() const;
    // The video's size in pixels; zero until the file is open or without video.
    CGSize naturalSize() const;

    // Opens the file on first use, decodes what the clock has reached and
    // sets a timer on `loop` for the next packet.
    void pump(RunLoop& loop, const std::shared_ptr<MoviePlayback>& self);

private:
    static constexpr double kEndOfFile = -1;
    static constexpr double kUnplayable = -2;

    const std::string location_;
    const Finished finished_;
    const PictureReady pictureReady_;
    mutable std::mutex mutex_;
    State state_ = State::Stopped;
    bool ended_ = false;
    bool seekPending_ = false;
    Duration played_{};  // clock time spent playing, or the position sought
    TimePoint since_;
    std::unique_ptr<MediaSource> source_;
    std::map<int, CodecContextPtr> decoders_;
    int videoStream_ = -1;
    int audioStream_ = -1;
    std::unique_ptr<SampleConverter> converter_;
    std::unique_ptr<AudioSink> sink_;
    std::uint32_t channels_ = 0;
    std::vector<float> samples_;
    PacketPtr pending_;  // read but not yet due
    FramePtr frame_;
    double duration_ = 0;
    CGSize naturalSize_{};
    FramePtr dueVideoFrame_;  // the latest decoded, not converted yet
    TimerRef timer_;

    double playedSecondsLocked() const;
    bool openLocked();
    bool openAudioLocked();
    void closeLocked();
    void seekSourceLocked(double position);
    // Decodes the packets due by `until` (seconds); the next packet's time,
    // kEndOfFile or kUnplayable.
    double decodeUntilLocked(double until);
    // What a decoded frame of the stream becomes; false when it cannot play.
    bool takeFrameLocked(int stream);
    // Converts only the last of the video frames that came due.
    void handOverPictureLocked();
    void endLocked(Ending ending);
};

}  // namespace velora::platform::media

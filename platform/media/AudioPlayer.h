#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Url.h"
#include "platform/media/AudioFileDecoder.h"
#include "platform/media/AudioPlayerDelegate.h"
#include "platform/media/AudioQueue.h"

namespace velora::platform::media {

// The platform's player of a local sound file or sound data: MP3, AAC and
// M4A, WAV, AIFF, CAF and AMR (AMR-NB and AMR-WB: Debian's FFmpeg decodes
// both). Creation fails, with an error, for anything else or a file that
// cannot be read. It decodes on its output queue's thread into the output
// the setting chooses (see AudioOutput).
//
// Operations belong to the main thread; the delegate hears of the end and of
// decode errors there, through a weak reference. stop() keeps the position;
// the end of the sound brings it back to 0. numberOfLoops: 0 plays once, n
// plays n more times, a negative number loops until stopped.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    static std::shared_ptr<AudioPlayer> initWithContentsOfURL(const Url& url, ErrorRef* outError = nullptr);
    static std::shared_ptr<AudioPlayer> initWithData(std::vector<std::uint8_t> data, ErrorRef* outError = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate);
    bool prepareToPlay();
    bool play();
    void pause();
    void stop();
    bool isPlaying() const;
    double duration() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const;
    void setVolume(float volume);
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);

private:
    explicit AudioPlayer(std::unique_ptr<AudioFileDecoder> decoder);
    static std::shared_ptr<AudioPlayer> make(std::unique_ptr<MediaSource> source, ErrorRef* outError);

    mutable std::mutex mutex_;
    std::unique_ptr<AudioFileDecoder> decoder_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    std::shared_ptr<AudioQueue> queue_;
    std::vector<float> samples_;
    bool playing_ = false;
    bool inputEnded_ = false;
    double startPosition_ = 0;  // file position where the queue's time 0 lies
    float volume_ = 1.0f;
    int loopsLeft_ = 0;
    int numberOfLoops_ = 0;

    bool prepareLocked();
    // Ends the queue and puts the file at `position` for the next play.
    void retireQueueLocked(double position);
    double currentTimeLocked() const;
    // The queue's thread.
    void refill(AudioQueue& queue, AudioQueueBuffer* buffer);
    void fillLocked(AudioQueue& queue, AudioQueueBuffer* buffer);
    void runningChanged(AudioQueue& queue);
    void reportDecodeErrorLocked();
};

}  // namespace velora::platform::media

#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/RecursiveLock.h"
#include "platform/foundation/Url.h"
#include "platform/media/AudioFileStream.h"
#include "platform/media/AudioQueue.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/ui/UIApplication.h"
#include "Classes/media/StreamReplyReader.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Plays one audio file or radio-style stream from an HTTP(S) address while it
// downloads. Its own thread "InternalThread" reads the network, feeds the
// parser and hands packets to an output queue through two buffers; every
// change of state is announced on the main thread as
// "StreamerStatusChangedNotification". Used for one playback: the players
// make a new streamer for every track. Operations for the players belong to
// the main thread.
//
// Tests may install a maker so that initWithURL: answers a stand-in.
class AudioStreamPlayer : public std::enable_shared_from_this<AudioStreamPlayer> {
public:
    using Maker = std::function<std::shared_ptr<AudioStreamPlayer>(const Url& url)>;

    enum State : int {
        kStateInitialized = 0,
        kStateStartingFileThread = 1,
        kStateWaitingForData = 2,
        kStateFlushingEndOfFile = 3,
        kStateWaitingForQueueToStart = 4,
        kStatePlaying = 5,
        kStateBuffering = 6,
        kStateStopping = 7,
        kStateStopped = 8,
        kStatePaused = 9,
    };
    enum StopReason : int {
        kStopNone = 0,
        kStopEndOfStream = 1,
        kStopUserAction = 2,
        kStopError = 3,
        kStopTemporarily = 4,
    };
    static constexpr std::uint32_t kAQDefaultBufSize = 2048;
    static constexpr std::size_t kNumberOfBuffers = 2;
    static constexpr std::size_t kAQMaxPacketDescs = 512;
    static constexpr int kMaximumRedirects = 10;

    static constexpr const char* kStatusChangedNotification = "StreamerStatusChangedNotification";
    static constexpr const char* kUpdateMetadataNotification = "StreamerUpdateMetadataNotification";
    static constexpr const char* kPresentAlertNotification = "ASPresentAlertWithTitleNotification";

    virtual ~AudioStreamPlayer();

    // The installed maker's player, else a streamer for the address.
    static std::shared_ptr<AudioStreamPlayer> initWithURL(const Url& url);
    // Replaces the maker; an empty one restores the streamer.
    static void installMaker(Maker maker);
    // The escaped address of a track's text when it is a web address; a
    // server must not make the player open local files.
    static std::optional<Url> streamAddress(const std::string& text);

    virtual void start();
    // Returns once the streaming thread has cleaned up.
    virtual void stop();
    virtual bool isPlaying() const { return state_ == kStatePlaying; }
    void pause();
    void seekToTime(double seconds);
    // Whether a seek asked for still waits for the streaming thread's next turn.
    bool isSeekRequested();
    double progress();
    double duration();
    double calculatedBitRate();

    bool isPaused() const { return state_ == kStatePaused; }
    bool isIdle() const { return state_ == kStateInitialized; }
    bool isWaiting();
    bool isFinishing();
    bool runLoopShouldExit();

    int state() const { return state_; }
    int stopReason() const { return stopReason_; }
    int errorCode() const { return errorCode_; }
    std::uint32_t bitRate() const { return bitRate_; }
    std::uint32_t numberOfChannels() const { return numberOfChannels_; }
    bool vbr() const { return vbr_; }
    std::int64_t fileLength();
    double seekTime();
    double bufferFillPercentage();
    const Url& url() const { return url_; }
    const std::string& currentMusicName() const { return currentMusicName_; }
    void setCurrentMusicName(std::string name) { currentMusicName_ = std::move(name); }

    bool isMeteringEnabled();
    void setMeteringEnabled(bool enabled);
    float peakPowerForChannel(std::uint32_t channel);
    float averagePowerForChannel(std::uint32_t channel);

    static std::string stringForErrorCode(int code);
    static std::uint32_t hintForFileExtension(const std::string& extension);
    static std::uint32_t hintForMIMEType(const std::string& mimeType);
    // The format-list entry to play, by format id: HE-AAC, or HE-AAC v2 where
    // the device can decode it; -1 for neither.
    static int chooseFormatListEntry(const std::vector<platform::media::AudioFormatListItem>& entries,
                                     bool heAacV2Capable);

protected:
    // For stand-ins that replace the streamer in tests.
    AudioStreamPlayer() = default;

private:
    explicit AudioStreamPlayer(Url url);

    using Lock = std::lock_guard<platform::RecursiveLock>;

    Url url_;
    platform::ui::UIBackgroundTaskIdentifier bgTaskId_ = platform::ui::UIBackgroundTaskInvalid;
    std::shared_ptr<platform::media::AudioQueue> audioQueue_;
    // The queue the clean-up disposed of, whose thread the destructor joins.
    std::shared_ptr<platform::media::AudioQueue> disposedQueue_;
    std::unique_ptr<platform::media::AudioFileStream> audioFileStream_;
    platform::media::AudioStreamBasicDescription asbd_;
    std::thread internalThread_;
    std::array<platform::media::AudioQueueBuffer*, kNumberOfBuffers> audioQueueBuffer_{};
    std::array<platform::media::AudioStreamPacketDescription, kAQMaxPacketDescs> packetDescs_{};
    std::uint32_t fillBufferIndex_ = 0;
    std::uint32_t packetBufferSize_ = 0;
    std::uint32_t bytesFilled_ = 0;
    std::uint32_t packetsFilled_ = 0;
    std::array<bool, kNumberOfBuffers> inuse_{};
    int buffersUsed_ = 0;
    platform::DictRef httpHeaders_;
    std::atomic<int> state_{kStateInitialized};
    std::atomic<int> stopReason_{kStopNone};
    std::atomic<int> errorCode_{0};
    bool discontinuous_ = false;
    std::mutex queueBuffersMutex_;
    std::condition_variable queueBufferReadyCondition_;
    platform::net::HTTPReadStreamRef stream_;
    std::atomic<std::uint32_t> bitRate_{0};
    std::int64_t dataOffset_ = 0;
    std::int64_t fileLength_ = 0;
    std::int64_t seekByteOffset_ = 0;
    std::uint64_t audioDataByteCount_ = 0;
    std::uint64_t processedPacketsCount_ = 0;
    std::uint64_t processedPacketsSizeTotal_ = 0;
    double seekTime_ = 0;
    // Read by the streaming thread's wait for a free buffer, which a seek ends.
    std::atomic<bool> seekWasRequested_{false};
    double requestedSeekTime_ = 0;
    double sampleRate_ = 0;
    double packetDuration_ = 0;
    double lastProgress_ = 0;
    std::atomic<std::uint32_t> numberOfChannels_{0};
    std::string currentMusicName_;
    StreamReplyReader reply_;
    std::atomic<bool> vbr_{false};
    platform::RecursiveLock lock_;

    void setState(int state);
    void failWithErrorCode(int code);
    void presentAlertWithTitle(const std::string& title, const std::string& message);
    void startInternal();
    void runStreamingLoop();
    bool pauseWhenDrained();
    void seekIfRequested();
    void waitForReturnedBuffers();
    void cleanUp();
    void beginBackgroundTask();
    void endBackgroundTask();

    // Network side.
    bool openReadStream();
    void handleReadFromStream(const platform::net::HTTPReadStream* stream, int eventType);
    void readHeaders();
    void handleBytesAvailable();
    void handleEndOfStream();
    // True once the queue is stopped for the stream to reopen at the new offset.
    bool internalSeekToTime(double seconds);
    void updateMetaData(const std::string& metadata);
    void parseAudio(std::span<const std::uint8_t> bytes);

    // Audio side.
    void handlePropertyChangeForFileStream(platform::media::AudioFileStream& stream,
                                           platform::media::AudioFileStreamPropertyID property);
    void readFormatList(platform::media::AudioFileStream& stream);
    void handleAudioPackets(std::uint32_t numberBytes, std::uint32_t numberPackets, const void* inputData,
                            const platform::media::AudioStreamPacketDescription* packetDescriptions);
    void copyDescribedPackets(std::uint32_t numberPackets, const std::uint8_t* data, std::uint32_t numberBytes,
                              const platform::media::AudioStreamPacketDescription* packetDescriptions);
    void copyPlainBytes(const std::uint8_t* data, std::uint32_t numberBytes);
    void createQueue();
    void enqueueBuffer();
    // False when a seek ended the wait: the buffer is still the queue's.
    bool waitForFreeBuffer();
    // Asks the streaming thread to stop; false when the queue refused (the
    // player has failed).
    bool requestStop();
    void handleBufferCompleteForQueue(platform::media::AudioQueueBuffer* buffer);
    void handlePropertyChangeForQueue();
    void handleInterruptionChangeToState(std::uint32_t interruptionState);
    void noteInterruptionTarget();
};

}  // namespace velora::app

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioFormat.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioQueueTypes.h"
#include "platform/media/LevelMeter.h"
#include "platform/media/PacketDecoder.h"

namespace velora::platform::media {

// The platform's audio output queue: the client fills buffers with packets
// and enqueues them; the queue decodes them (libavcodec, libswresample) and
// plays them to its output, in order, handing each buffer back through the
// output callback once its bytes are taken for decoding, its audio then on
// its way to the output (a quarter of a second ahead of what is heard). Start plays, pause holds, stop ends at once
// (every enqueued buffer comes back) or, deferred, after the queued audio has
// played. The running-state listener hears the start and the end of playing.
// The current time counts the frames played since the start.
//
// Threads: every operation may be called from any thread; the callbacks and
// listeners run on the queue's own thread, one at a time, and may call the
// queue (a buffer may be enqueued again from the output callback). dispose()
// ends the thread: no callback begins after it returns, though one already
// running (it may wait for a lock its caller holds) can still finish; join()
// then waits for it, so that a client its callbacks reach may go. A queue
// that is not disposed lives on with its thread.
class AudioQueue : public std::enable_shared_from_this<AudioQueue> {
public:
    using OutputCallback = std::function<void(AudioQueue& queue, AudioQueueBuffer* buffer)>;
    using PropertyListener = std::function<void(AudioQueue& queue, AudioQueuePropertyID property)>;
    // How far decoding runs ahead of what is heard.
    static constexpr double kLookaheadSeconds = 0.25;

    // CodecNotFound for a format it cannot play.
    static OSStatus newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                              std::shared_ptr<AudioQueue>& outQueue,
                              AudioOutput::Kind output = AudioOutput::fromSetting());
    ~AudioQueue();
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    // Only kAudioQueueProperty_IsRunning has listeners.
    OSStatus addPropertyListener(AudioQueuePropertyID property, PropertyListener listener);
    OSStatus allocateBuffer(std::uint32_t capacity, AudioQueueBuffer*& outBuffer);
    // Packets of a compressed format need descriptions; linear PCM needs none.
    OSStatus enqueueBuffer(AudioQueueBuffer* buffer, std::uint32_t numPacketDescriptions,
                           const AudioStreamPacketDescription* packetDescriptions);
    OSStatus start();
    OSStatus pause();
    OSStatus stop(bool immediate);
    // Plays out what the decoder holds once the buffers enqueued so far are done.
    OSStatus flush();
    OSStatus dispose();
    // After dispose(): returns once the queue's thread has ended, a callback
    // that was running included. Not from a callback, and not holding a lock
    // a callback takes.
    void join();
    // kAudioQueueStatus_Stopped while the queue does not run.
    OSStatus getCurrentTime(AudioTimeStamp& outTime);

    OSStatus getPropertySize(AudioQueuePropertyID property, std::uint32_t& outSize);
    OSStatus getProperty(AudioQueuePropertyID property, void* outData, std::uint32_t& ioSize);
    OSStatus setProperty(AudioQueuePropertyID property, const void* data, std::uint32_t size);
    // Volume from 0 to 1, under the system's output volume.
    OSStatus setParameter(AudioQueueParameterID parameter, float value);

    // For tests that catch a client between starting a queue and hearing that
    // it runs: while held, every queue that starts plays but tells its
    // listeners of the start only at the release. Any thread.
    static void holdStartReports(bool held);
    // For tests that catch a client going while a callback is on its way to
    // it: while held, a callback or listener about to reach its client waits
    // until its queue is joined or the hold ends. Any thread.
    static void holdCallbacks(bool held);
    // The same hold for the buffers going back to their client only: the
    // running-state listeners pass, so that a test catches a client that
    // plays with a buffer taken but not yet handed back. Any thread.
    static void holdBufferReturns(bool held);
    // Callbacks caught by the hold that have not yet returned from their client.
    static int heldCallbacks();
    // Waits until `count` callbacks are held; false when `limit` passed first. Any thread.
    static bool awaitHeldCallbacks(int count, std::chrono::milliseconds limit);

private:
    AudioQueue(const AudioStreamBasicDescription& format, OutputCallback callback, std::unique_ptr<AudioSink> sink);

    enum class RunState { Stopped, Running, Paused };
    struct Queued {
        AudioQueueBuffer* buffer = nullptr;  // null for a flush mark
        std::vector<AudioStreamPacketDescription> packets;
    };
    // A buffer taken off the queue: its bytes copied, so that it goes back to
    // the client before they are decoded.
    struct Taken {
        AudioQueueBuffer* buffer = nullptr;
        std::vector<AudioStreamPacketDescription> packets;
        std::vector<std::uint8_t> bytes;
        std::uint64_t generation = 0;
    };

    const AudioStreamBasicDescription format_;
    const OutputCallback callback_;
    // Taken before outputMutex_ when both are needed. Enqueueing takes only
    // this one, so it does not wait while the queue's thread decodes.
    std::mutex mutex_;
    std::vector<PropertyListener> runningListeners_;
    std::vector<std::uint8_t> cookie_;
    std::vector<std::unique_ptr<AudioQueueBuffer>> buffers_;
    std::deque<Queued> queued_;
    RunState state_ = RunState::Stopped;
    bool stopWhenDrained_ = false;
    bool decoderDrained_ = false;
    bool disposed_ = false;
    bool inCallback_ = false;
    // Under the callback hold's mutex: join() has begun.
    bool joining_ = false;
    // Changes at an immediate stop: what was taken before it is not played.
    std::atomic<std::uint64_t> generation_{0};
    bool pumpPosted_ = false;
    RunLoop* loop_ = nullptr;
    TimerRef wakeTimer_;
    std::thread thread_;
    Taken taken_;  // the queue's thread only

    // The output side: decoder, sink and what measures and scales the samples.
    std::mutex outputMutex_;
    std::unique_ptr<AudioSink> sink_;
    std::unique_ptr<PacketDecoder> decoder_;
    bool metering_ = false;
    float volume_ = 1.0f;
    LevelMeter meter_;
    std::vector<float> samples_;

    void startThread();
    void post(std::function<void(AudioQueue&)> task);
    // Under mutex_: one pump waiting on the loop serves every enqueue before it.
    void postPump();
    // The queue's thread: decodes ahead of the output, hands back finished
    // buffers, ends a deferred stop, and sets the timer for its next turn.
    void pump();
    bool takeNext();
    void decodeTaken();
    bool finishTurn();
    void writeSamples();
    void scheduleWake(TimePoint when);
    enum class Callback { BufferReturn, RunningChange };
    bool callGuarded(Callback kind, const std::function<void()>& call);
    // True when the hold caught the callback: it counts until it returns.
    bool waitWhileCallbacksHeld(Callback kind);
    void deliver(const std::vector<AudioQueueBuffer*>& buffers, bool runningChanged);
    void reportStart();
    bool owns(const AudioQueueBuffer* buffer) const;
    bool isQueued(const AudioQueueBuffer* buffer) const;
    std::uint64_t lookaheadFrames() const;
};

}  // namespace velora::platform::media

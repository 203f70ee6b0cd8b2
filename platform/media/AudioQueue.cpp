/*
 * Plays client buffers through a decoder and a sink on a thread of its own. Client calls change
 * the state and the list of waiting buffers under mutex_ and post work to that thread's run loop.
 * There pump() takes a buffer, hands it back, decodes the copy and writes the samples until enough
 * is buffered, then sets a timer for its next turn. Decoder, sink, volume and meter stand under
 * outputMutex_, taken second. Client code is called with neither lock held. Two process-wide holds
 * at the top let tests delay start reports and callbacks.
 */
#include "platform/media/AudioQueue.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <future>
#include <utility>

#include "platform/media/MediaFaults.h"

namespace velora::platform::media {

namespace {

struct StartReportHold {
    std::mutex mutex;
    bool held = false;
    std::vector<std::weak_ptr<AudioQueue>> waiting;
};

StartReportHold& startReportHold() {
    static StartReportHold hold;
    return hold;
}

// One hold for the whole process, shared by holdCallbacks() and holdBufferReturns(), so the later
// call of either replaces the other's setting. The unfinished count goes on after the hold ends,
// until the client returns.
struct CallbackHold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool buffersOnly = false;
    int unfinished = 0;
};

CallbackHold& callbackHold() {
    static CallbackHold hold;
    return hold;
}

void endHeldCallback() {
    std::lock_guard lock(callbackHold().mutex);
    --callbackHold().unfinished;
    callbackHold().changed.notify_all();
}

void setCallbackHold(bool held, bool buffersOnly) {
    std::lock_guard lock(callbackHold().mutex);
    callbackHold().held = held;
    callbackHold().buffersOnly = buffersOnly;
    callbackHold().changed.notify_all();
}

}  // namespace

void AudioQueue::holdCallbacks(bool held) { setCallbackHold(held, false); }

void AudioQueue::holdBufferReturns(bool held) { setCallbackHold(held, true); }

int AudioQueue::heldCallbacks() {
    std::lock_guard lock(callbackHold().mutex);
    return callbackHold().unfinished;
}

bool AudioQueue::awaitHeldCallbacks(int count, std::chrono::milliseconds limit) {
    CallbackHold& hold = callbackHold();
    std::unique_lock lock(hold.mutex);
    return hold.changed.wait_for(lock, limit, [&] { return hold.unfinished == count; });
}

// Blocks the queue's thread before the client is called, so that queue decodes nothing more
// meanwhile. No queue lock is held here, so other threads can still stop, dispose or join the
// queue.
bool AudioQueue::waitWhileCallbacksHeld(Callback kind) {
    CallbackHold& hold = callbackHold();
    std::unique_lock lock(hold.mutex);
    if (!hold.held || (hold.buffersOnly && kind != Callback::BufferReturn)) return false;
    ++hold.unfinished;
    hold.changed.notify_all();
    hold.changed.wait(lock, [&] { return !hold.held || joining_; });
    return true;
}

void AudioQueue::holdStartReports(bool held) {
    std::vector<std::weak_ptr<AudioQueue>> waiting;
    {
        std::lock_guard lock(startReportHold().mutex);
        startReportHold().held = held;
        if (!held) waiting.swap(startReportHold().waiting);
    }
    for (const auto& weak : waiting) {
        const auto queue = weak.lock();
        if (!queue) continue;
        // post() reads loop_, which dispose() clears under this mutex; a queue disposed meanwhile
        // has no loop and drops the report.
        std::lock_guard lock(queue->mutex_);
        queue->post([](AudioQueue& target) { target.deliver({}, true); });
    }
}

// Leaves without waiting when held, unlike a held callback, so the queue's thread goes on to pump
// and the audio plays.
void AudioQueue::reportStart() {
    {
        std::lock_guard lock(startReportHold().mutex);
        if (startReportHold().held) {
            startReportHold().waiting.push_back(weak_from_this());
            return;
        }
    }
    deliver({}, true);
}

OSStatus AudioQueue::newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                               std::shared_ptr<AudioQueue>& outQueue, AudioOutput::Kind output) {
    if (!callback || MediaFaults::isRefused(MediaFaults::Operation::QueueCreation)) {
        return kAudioQueueErr_InvalidParameter;
    }
    auto decoder = PacketDecoder::make(format, {});
    if (!decoder) return kAudioQueueErr_CodecNotFound;
    auto sink = AudioOutput::makeSink(output, format.sampleRate, format.channelsPerFrame);
    std::shared_ptr<AudioQueue> queue(new AudioQueue(format, std::move(callback), std::move(sink)));
    queue->decoder_ = std::move(decoder);
    queue->startThread();
    outQueue = std::move(queue);
    return kNoErr;
}

AudioQueue::AudioQueue(const AudioStreamBasicDescription& format, OutputCallback callback,
                       std::unique_ptr<AudioSink> sink)
    : format_(format), callback_(std::move(callback)), sink_(std::move(sink)), meter_(format.channelsPerFrame) {}

AudioQueue::~AudioQueue() {
    if (!disposed_) dispose();
    // No callback runs once nothing holds the queue; but this may be its
    // thread, ending the task that held it last.
    if (!thread_.joinable()) return;
    if (std::this_thread::get_id() == thread_.get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

// The thread gets only the promise, not the queue, so it does not keep the queue alive. get()
// blocks until the new thread has published its run loop, so loop_ is set before a client can call
// the queue.
void AudioQueue::startThread() {
    std::promise<RunLoop*> started;
    auto loopReady = started.get_future();
    thread_ = std::thread([started = std::move(started)]() mutable {
        pthread_setname_np(pthread_self(), "AudioQueue");
        RunLoop& loop = RunLoop::current();
        started.set_value(&loop);
        loop.run();
    });
    loop_ = loopReady.get();
}

// Called under mutex_, which guards loop_. The task holds the queue weakly while waiting and
// strongly while running: one that waits for a queue already gone does nothing, and the queue
// cannot vanish in mid-task.
void AudioQueue::post(std::function<void(AudioQueue&)> task) {
    if (!loop_) return;
    loop_->post([weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

void AudioQueue::postPump() {
    if (pumpPosted_) return;
    pumpPosted_ = true;
    post([](AudioQueue& queue) { queue.pump(); });
}

// At least a frame: at a rate too slow for one, the queue would never take a buffer.
std::uint64_t AudioQueue::lookaheadFrames() const {
    // At 44100 Hz this is 11025 frames; at 3 Hz the product 0.75 is cut to 0 and raised to 1.
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(kLookaheadSeconds * format_.sampleRate));
}

bool AudioQueue::owns(const AudioQueueBuffer* buffer) const {
    return std::any_of(buffers_.begin(), buffers_.end(), [buffer](const auto& owned) { return owned.get() == buffer; });
}

// A buffer that takeNext() has taken is no longer listed, so the output callback may enqueue it
// again at once.
bool AudioQueue::isQueued(const AudioQueueBuffer* buffer) const {
    return std::any_of(queued_.begin(), queued_.end(), [buffer](const Queued& item) { return item.buffer == buffer; });
}

OSStatus AudioQueue::addPropertyListener(AudioQueuePropertyID property, PropertyListener listener) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (property != kAudioQueueProperty_IsRunning) return kAudioQueueErr_InvalidProperty;
    if (!listener) return kAudioQueueErr_InvalidParameter;
    runningListeners_.push_back(std::move(listener));
    return kNoErr;
}

OSStatus AudioQueue::allocateBuffer(std::uint32_t capacity, AudioQueueBuffer*& outBuffer) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (capacity == 0) return kAudioQueueErr_InvalidParameter;
    // Each buffer is its own allocation, so the pointer given out stays good when the vector
    // grows. dispose() leaves the buffers in place; they are freed with the queue object.
    buffers_.push_back(std::make_unique<AudioQueueBuffer>(capacity));
    outBuffer = buffers_.back().get();
    return kNoErr;
}

OSStatus AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer, std::uint32_t numPacketDescriptions,
                                   const AudioStreamPacketDescription* packetDescriptions) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    // owns() only compares addresses and comes first, so a null or foreign pointer is refused
    // before its fields are read.
    if (!owns(buffer) || buffer->audioDataByteSize > buffer->audioDataBytesCapacity) return kAudioQueueErr_InvalidBuffer;
    if (isQueued(buffer)) return kAudioQueueErr_BufferInQueue;
    if (buffer->audioDataByteSize == 0) return kAudioQueueErr_BufferEmpty;
    Queued item{buffer, {}};
    if (format_.formatID != kAudioFormatLinearPCM) {
        if (numPacketDescriptions == 0 || !packetDescriptions) return kAudioQueueErr_InvalidPacketDescription;
        for (std::uint32_t i = 0; i < numPacketDescriptions; ++i) {
            const auto& packet = packetDescriptions[i];
            // The packet must end within the filled bytes, not the capacity: with 100 bytes
            // filled, offset 60 and size 40 pass, size 41 does not. The sum is taken in 64 bits so
            // that it does not wrap. One bad packet refuses the whole buffer.
            if (packet.startOffset < 0 || packet.dataByteSize == 0 ||
                static_cast<std::uint64_t>(packet.startOffset) + packet.dataByteSize > buffer->audioDataByteSize) {
                return kAudioQueueErr_InvalidPacketDescription;
            }
        }
        item.packets.assign(packetDescriptions, packetDescriptions + numPacketDescriptions);
    }
    queued_.push_back(std::move(item));
    decoderDrained_ = false;
    if (state_ == RunState::Running) postPump();
    return kNoErr;
}

OSStatus AudioQueue::start() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (MediaFaults::isRefused(MediaFaults::Operation::QueueStart)) return kAudioQueueErr_InvalidRunState;
    if (state_ == RunState::Running) return kNoErr;
    const bool wasStopped = state_ == RunState::Stopped;
    {
        std::lock_guard output(outputMutex_);
        if (wasStopped) {
            sink_->reset();
            meter_.reset();
        }
        sink_->resume();
    }
    state_ = RunState::Running;
    // The listeners hear of the start before any audio plays.
    if (wasStopped) post([](AudioQueue& queue) { queue.reportStart(); });
    postPump();
    return kNoErr;
}

OSStatus AudioQueue::pause() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (state_ != RunState::Running) return kNoErr;
    {
        std::lock_guard output(outputMutex_);
        sink_->pause();
    }
    state_ = RunState::Paused;
    if (wakeTimer_) wakeTimer_->invalidate();
    return kNoErr;
}

OSStatus AudioQueue::stop(bool immediate) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (MediaFaults::isRefused(MediaFaults::Operation::QueueStop)) return kAudioQueueErr_InvalidRunState;
    if (!immediate) {
        // A stopped queue has nothing to end. For a paused one only the flag is set: the drain
        // begins with the pump that start() posts.
        stopWhenDrained_ = state_ != RunState::Stopped;
        if (state_ == RunState::Running) postPump();
        return kNoErr;
    }
    std::vector<AudioQueueBuffer*> returned;
    for (const Queued& item : queued_) {
        // Flush marks have no buffer to return. A buffer already taken by the pump is not in this
        // list either: the pump hands that one back itself.
        if (item.buffer) returned.push_back(item.buffer);
    }
    queued_.clear();
    // Raised before outputMutex_ is taken: a decode in progress finishes first and its samples go
    // with the sink reset below, while one that comes later sees the new number and plays nothing.
    ++generation_;
    const bool wasRunning = state_ != RunState::Stopped;
    state_ = RunState::Stopped;
    stopWhenDrained_ = false;
    {
        std::lock_guard output(outputMutex_);
        sink_->reset();
        decoder_->reset();
        meter_.reset();
    }
    if (wakeTimer_) wakeTimer_->invalidate();
    if (!returned.empty() || wasRunning) {
        post([returned, wasRunning](AudioQueue& queue) { queue.deliver(returned, wasRunning); });
    }
    return kNoErr;
}

OSStatus AudioQueue::flush() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    queued_.push_back(Queued{});
    if (state_ == RunState::Running) postPump();
    return kNoErr;
}

// Buffers still waiting are dropped without a callback. Once loop_ is null no task or timer can be
// added, and callGuarded() lets no further callback begin.
OSStatus AudioQueue::dispose() {
    std::unique_lock lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    disposed_ = true;
    const bool onQueueThread = std::this_thread::get_id() == thread_.get_id();
    const bool callbackRunning = inCallback_;
    RunLoop* loop = std::exchange(loop_, nullptr);
    if (wakeTimer_) wakeTimer_->invalidate();
    queued_.clear();
    ++generation_;
    {
        std::lock_guard output(outputMutex_);
        decoder_.reset();
        sink_.reset();
    }
    // The queue's thread needs mutex_ to finish its turn, so joining it with the lock held would
    // deadlock.
    lock.unlock();
    loop->stop();
    // A running callback may wait for a lock our caller holds: join() waits for it.
    if (onQueueThread) {
        thread_.detach();
    } else if (!callbackRunning) {
        thread_.join();
    }
    return kNoErr;
}

// joining_ frees only this queue's callback; those of other queues stay held. The hold's mutex
// must be released before the thread is joined, since the freed callback takes it again in
// endHeldCallback(). When dispose() has already joined or detached the thread, there is nothing
// left to wait for.
void AudioQueue::join() {
    {
        // A held callback goes on: its caller is about to wait for it.
        std::lock_guard lock(callbackHold().mutex);
        joining_ = true;
        callbackHold().changed.notify_all();
    }
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

OSStatus AudioQueue::getCurrentTime(AudioTimeStamp& outTime) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (state_ == RunState::Stopped) return kAudioQueueStatus_Stopped;
    std::lock_guard output(outputMutex_);
    outTime.sampleTime = static_cast<double>(sink_->playedFrames());
    outTime.flags = AudioTimeStamp::kSampleTimeValid;
    return kNoErr;
}

OSStatus AudioQueue::getPropertySize(AudioQueuePropertyID property, std::uint32_t& outSize) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    switch (property) {
    case kAudioQueueProperty_IsRunning:
    case kAudioQueueProperty_EnableLevelMetering:
        outSize = sizeof(std::uint32_t);
        return kNoErr;
    case kAudioQueueProperty_CurrentLevelMeter:
        outSize = static_cast<std::uint32_t>(format_.channelsPerFrame * sizeof(AudioQueueLevelMeterState));
        return kNoErr;
    case kAudioQueueProperty_MagicCookie:
        outSize = static_cast<std::uint32_t>(cookie_.size());
        return kNoErr;
    default:
        return kAudioQueueErr_InvalidProperty;
    }
}

OSStatus AudioQueue::getProperty(AudioQueuePropertyID property, void* outData, std::uint32_t& ioSize) {
    std::uint32_t size = 0;
    // Called before mutex_ is locked here, since getPropertySize() locks it itself and std::mutex
    // is not recursive. ioSize holds the room on entry and the bytes written on success.
    const OSStatus status = getPropertySize(property, size);
    if (status != kNoErr) return status;
    if (!outData || ioSize < size) return kAudioQueueErr_InvalidPropertySize;
    std::lock_guard lock(mutex_);
    std::lock_guard output(outputMutex_);
    if (property == kAudioQueueProperty_IsRunning || property == kAudioQueueProperty_EnableLevelMetering) {
        // A paused queue counts as running.
        const std::uint32_t value = property == kAudioQueueProperty_IsRunning ? state_ != RunState::Stopped : metering_;
        std::memcpy(outData, &value, sizeof value);
    } else if (property == kAudioQueueProperty_CurrentLevelMeter) {
        if (!metering_) return kAudioQueueErr_InvalidPropertyValue;
        // Levels are looked up at the frame now heard, not the newest one decoded, which may be
        // about a quarter of a second ahead.
        const auto levels = meter_.levelsAt(sink_->playedFrames());
        std::memcpy(outData, levels.data(), size);
    } else if (size > 0) {
        std::memcpy(outData, cookie_.data(), size);
    }
    ioSize = size;
    return kNoErr;
}

OSStatus AudioQueue::setProperty(AudioQueuePropertyID property, const void* data, std::uint32_t size) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (!data && size > 0) return kAudioQueueErr_InvalidParameter;
    if (property == kAudioQueueProperty_EnableLevelMetering) {
        // Also keeps a null pointer from the copy: the check above lets null through only with
        // size 0.
        if (size != sizeof(std::uint32_t)) return kAudioQueueErr_InvalidPropertySize;
        std::uint32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        std::lock_guard output(outputMutex_);
        metering_ = value != 0;
        return kNoErr;
    }
    if (property == kAudioQueueProperty_MagicCookie) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Built before anything changes, so a cookie the decoder refuses leaves the old cookie and
        // decoder in use.
        auto decoder = PacketDecoder::make(format_, {bytes, size});
        if (!decoder) return kAudioQueueErr_InvalidPropertyValue;
        cookie_.assign(bytes, bytes + size);
        std::lock_guard output(outputMutex_);
        decoder_ = std::move(decoder);
        return kNoErr;
    }
    return kAudioQueueErr_InvalidProperty;
}

OSStatus AudioQueue::setParameter(AudioQueueParameterID parameter, float value) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (parameter != kAudioQueueParam_Volume) return kAudioQueueErr_InvalidParameter;
    std::lock_guard output(outputMutex_);
    volume_ = std::clamp(value, 0.0f, 1.0f);
    return kNoErr;
}

// Each buffer goes back to the client before its copied packets are decoded:
// the client refills it meanwhile, and enqueueing does not wait for decoding,
// so neither thread sleeps for every buffer.
void AudioQueue::pump() {
    {
        // This turn takes what is enqueued while it runs, so one pump posted
        // meanwhile serves every such enqueue, not one pump each.
        std::lock_guard lock(mutex_);
        pumpPosted_ = false;
    }
    while (takeNext()) {
        if (taken_.buffer && !callGuarded(Callback::BufferReturn, [&] { callback_(*this, taken_.buffer); })) return;
        decodeTaken();
    }
    if (finishTurn()) deliver({}, true);
}

bool AudioQueue::takeNext() {
    std::lock_guard lock(mutex_);
    if (disposed_ || state_ != RunState::Running || queued_.empty()) return false;
    {
        std::lock_guard output(outputMutex_);
        if (sink_->bufferedFrames() >= lookaheadFrames()) return false;
    }
    Queued& item = queued_.front();
    taken_.buffer = item.buffer;
    taken_.packets = std::move(item.packets);
    taken_.bytes.clear();
    if (item.buffer) taken_.bytes.assign(item.buffer->audioData, item.buffer->audioData + item.buffer->audioDataByteSize);
    // Noted under the same lock as the removal, so stop() either finds the buffer still queued and
    // returns it, or raises the number after this and leaves the return to the pump.
    taken_.generation = generation_;
    queued_.pop_front();
    return true;
}

void AudioQueue::decodeTaken() {
    std::lock_guard output(outputMutex_);
    // A stop since the buffer was taken makes its audio stale, and dispose() takes the decoder
    // away; both can happen during the output callback.
    if (taken_.generation != generation_ || !decoder_) return;
    if (!taken_.buffer) {  // a flush mark
        decoder_->drain(samples_);
    } else if (taken_.packets.empty()) {
        decoder_->decode(taken_.bytes, samples_);
    } else {
        // A packet that does not decode leaves a gap, as a damaged frame would.
        for (const AudioStreamPacketDescription& packet : taken_.packets) {
            decoder_->decode({taken_.bytes.data() + packet.startOffset, packet.dataByteSize}, samples_);
        }
    }
    writeSamples();
}

// Ends a deferred stop once everything has played, else sets the next turn;
// true when the queue stopped.
bool AudioQueue::finishTurn() {
    std::lock_guard lock(mutex_);
    if (disposed_ || state_ != RunState::Running) return false;
    std::lock_guard output(outputMutex_);
    if (!queued_.empty()) {
        // Waking at half the lookahead lets one turn refill several buffers: at 44100 Hz the sink
        // fills to 11025 frames or more and the next turn comes at 5512.
        scheduleWake(sink_->whenBuffered(lookaheadFrames() / 2));
        return false;
    }
    if (!stopWhenDrained_) return false;
    // Later turns come back here while the sink plays out, so the flag keeps the decoder from
    // being drained twice.
    if (!decoderDrained_) {
        decoder_->drain(samples_);
        writeSamples();
        decoderDrained_ = true;
    }
    if (sink_->bufferedFrames() != 0) {
        scheduleWake(sink_->whenBuffered(0));
        return false;
    }
    state_ = RunState::Stopped;
    stopWhenDrained_ = false;
    sink_->pause();
    return true;
}

void AudioQueue::writeSamples() {
    const std::size_t frames = samples_.size() / format_.channelsPerFrame;
    if (frames == 0) return;
    AudioOutput::applyVolume(samples_, volume_);
    // Measured after the volume, so levels show the scaled sound, and tagged with the sink's frame
    // count before the write, the position of the first new frame.
    if (metering_) meter_.measure(samples_.data(), frames, sink_->writtenFrames());
    sink_->write(samples_.data(), frames);
    samples_.clear();
}

void AudioQueue::scheduleWake(TimePoint when) {
    if (wakeTimer_) wakeTimer_->invalidate();
    if (!loop_) return;
    wakeTimer_ = loop_->performAt(when, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->pump();
    });
}

// Testing disposed_ and setting inCallback_ under one lock settles the race with dispose(): either
// this call sees the disposal and skips the client, or dispose() sees the callback and does not
// join. The lock is released for the call itself, so the client may enqueue, stop or dispose from
// within it.
bool AudioQueue::callGuarded(Callback kind, const std::function<void()>& call) {
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return false;
        inCallback_ = true;
    }
    const bool held = waitWhileCallbacksHeld(kind);
    call();
    if (held) endHeldCallback();
    std::lock_guard lock(mutex_);
    inCallback_ = false;
    return true;
}

// Buffers go first, so at an immediate stop the client has its queued buffers back before it hears
// that the queue stopped. Ends at the first call refused by a disposal.
void AudioQueue::deliver(const std::vector<AudioQueueBuffer*>& buffers, bool runningChanged) {
    for (AudioQueueBuffer* buffer : buffers) {
        if (!callGuarded(Callback::BufferReturn, [&] { callback_(*this, buffer); })) return;
    }
    if (!runningChanged) return;
    std::vector<PropertyListener> listeners;
    {
        std::lock_guard lock(mutex_);
        // Copied, so that a listener may add another one: addPropertyListener() needs mutex_ and
        // could move the vector's storage. The new one hears from the next change on.
        listeners = runningListeners_;
    }
    for (const auto& listener : listeners) {
        if (!callGuarded(Callback::RunningChange, [&] { listener(*this, kAudioQueueProperty_IsRunning); })) return;
    }
}

}  // namespace velora::platform::media

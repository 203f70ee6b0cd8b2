#include "platform/media/AudioQueue.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <utility>

#include "platform/media/MediaFaults.h"

namespace velora::platform::media {

namespace {

// How far decoding runs ahead of what is heard.
constexpr double kLookaheadSeconds = 0.25;

}  // namespace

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
}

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

std::uint64_t AudioQueue::lookaheadFrames() const {
    return static_cast<std::uint64_t>(kLookaheadSeconds * format_.sampleRate);
}

// What a queued buffer will decode to, or the whole lookahead when that is not known beforehand.
std::uint64_t AudioQueue::framesIn(const Queued& item) const {
    if (!item.buffer) return 0;
    if (!item.packets.empty()) {
        return format_.framesPerPacket ? item.packets.size() * format_.framesPerPacket : lookaheadFrames();
    }
    return format_.bytesPerFrame ? item.buffer->audioDataByteSize / format_.bytesPerFrame : lookaheadFrames();
}

bool AudioQueue::owns(const AudioQueueBuffer* buffer) const {
    return std::any_of(buffers_.begin(), buffers_.end(), [buffer](const auto& owned) { return owned.get() == buffer; });
}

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
    buffers_.push_back(std::make_unique<AudioQueueBuffer>(capacity));
    outBuffer = buffers_.back().get();
    return kNoErr;
}

OSStatus AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer, std::uint32_t numPacketDescriptions,
                                   const AudioStreamPacketDescription* packetDescriptions) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueErr_DisposalPending;
    if (!owns(buffer) || buffer->audioDataByteSize > buffer->audioDataBytesCapacity) return kAudioQueueErr_InvalidBuffer;
    if (isQueued(buffer)) return kAudioQueueErr_BufferInQueue;
    if (buffer->audioDataByteSize == 0) return kAudioQueueErr_BufferEmpty;
    Queued item{buffer, {}};
    if (format_.formatID != kAudioFormatLinearPCM) {
        if (numPacketDescriptions == 0 || !packetDescriptions) return kAudioQueueErr_InvalidPacketDescription;
        for (std::uint32_t i = 0; i < numPacketDescriptions; ++i) {
            const auto& packet = packetDescriptions[i];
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
    if (wasStopped) post([](AudioQueue& queue) { queue.deliver({}, true); });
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
        stopWhenDrained_ = state_ != RunState::Stopped;
        if (state_ == RunState::Running) postPump();
        return kNoErr;
    }
    std::vector<AudioQueueBuffer*> returned;
    for (const Queued& item : queued_) {
        if (item.buffer) returned.push_back(item.buffer);
    }
    queued_.clear();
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
    lock.unlock();
    loop->stop();
    // A running callback may wait for a lock our caller holds: do not wait for it.
    if (onQueueThread || callbackRunning) {
        thread_.detach();
    } else {
        thread_.join();
    }
    return kNoErr;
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
    const OSStatus status = getPropertySize(property, size);
    if (status != kNoErr) return status;
    if (!outData || ioSize < size) return kAudioQueueErr_InvalidPropertySize;
    std::lock_guard lock(mutex_);
    std::lock_guard output(outputMutex_);
    if (property == kAudioQueueProperty_IsRunning || property == kAudioQueueProperty_EnableLevelMetering) {
        const std::uint32_t value = property == kAudioQueueProperty_IsRunning ? state_ != RunState::Stopped : metering_;
        std::memcpy(outData, &value, sizeof value);
    } else if (property == kAudioQueueProperty_CurrentLevelMeter) {
        if (!metering_) return kAudioQueueErr_InvalidPropertyValue;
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
        if (size != sizeof(std::uint32_t)) return kAudioQueueErr_InvalidPropertySize;
        std::uint32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        std::lock_guard output(outputMutex_);
        metering_ = value != 0;
        return kNoErr;
    }
    if (property == kAudioQueueProperty_MagicCookie) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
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

// The buffers go back to the client before their copied packets are decoded:
// the client refills them meanwhile, and enqueueing does not wait for
// decoding. Every buffer waiting is taken in one turn, so that a client
// waiting for a buffer wakes once for the pair instead of once for each.
void AudioQueue::pump() {
    while (takeQueued()) {
        for (std::size_t i = 0; i < takenCount_; ++i) {
            AudioQueueBuffer* buffer = taken_[i].buffer;
            if (buffer && !callGuarded([&] { callback_(*this, buffer); })) return;
        }
        for (std::size_t i = 0; i < takenCount_; ++i) decodeTaken(taken_[i]);
    }
    if (finishTurn()) deliver({}, true);
}

bool AudioQueue::takeQueued() {
    std::lock_guard lock(mutex_);
    pumpPosted_ = false;
    takenCount_ = 0;
    if (disposed_ || state_ != RunState::Running || queued_.empty()) return false;
    std::uint64_t ahead = 0;
    {
        std::lock_guard output(outputMutex_);
        ahead = sink_->bufferedFrames();
    }
    const std::uint64_t lookahead = lookaheadFrames();
    if (ahead >= lookahead) return false;
    // The first buffer while the output has room, the next ones while what
    // they decode to still fits in the lookahead.
    for (; !queued_.empty() && (takenCount_ == 0 || ahead < lookahead); queued_.pop_front()) {
        ahead += framesIn(queued_.front());
        take(queued_.front());
    }
    return true;
}

void AudioQueue::take(Queued& item) {
    if (takenCount_ == taken_.size()) taken_.emplace_back();
    Taken& taken = taken_[takenCount_++];
    taken.buffer = item.buffer;
    taken.packets.swap(item.packets);
    taken.bytes.clear();
    if (item.buffer) taken.bytes.assign(item.buffer->audioData, item.buffer->audioData + item.buffer->audioDataByteSize);
    taken.generation = generation_;
}

void AudioQueue::decodeTaken(const Taken& taken) {
    std::lock_guard output(outputMutex_);
    if (taken.generation != generation_ || !decoder_) return;
    if (!taken.buffer) {  // a flush mark
        decoder_->drain(samples_);
    } else if (taken.packets.empty()) {
        decoder_->decode(taken.bytes, samples_);
    } else {
        // A packet that does not decode leaves a gap, as a damaged frame would.
        for (const AudioStreamPacketDescription& packet : taken.packets) {
            decoder_->decode({taken.bytes.data() + packet.startOffset, packet.dataByteSize}, samples_);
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
        scheduleWake(sink_->whenBuffered(lookaheadFrames() / 2));
        return false;
    }
    if (!stopWhenDrained_) return false;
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
    const float gain = volume_ * AudioOutput::volume();
    if (gain < 1.0f) {
        for (float& sample : samples_) sample *= gain;
    }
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

bool AudioQueue::callGuarded(const std::function<void()>& call) {
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return false;
        inCallback_ = true;
    }
    call();
    std::lock_guard lock(mutex_);
    inCallback_ = false;
    return true;
}

void AudioQueue::deliver(const std::vector<AudioQueueBuffer*>& buffers, bool runningChanged) {
    for (AudioQueueBuffer* buffer : buffers) {
        if (!callGuarded([&] { callback_(*this, buffer); })) return;
    }
    if (!runningChanged) return;
    std::vector<PropertyListener> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = runningListeners_;
    }
    for (const auto& listener : listeners) {
        if (!callGuarded([&] { listener(*this, kAudioQueueProperty_IsRunning); })) return;
    }
}

}  // namespace velora::platform::media

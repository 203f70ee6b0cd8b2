/*
 * Plays one sound by decoding it into float samples and handing them to an output queue in short
 * buffers. Preparing creates the queue and fills its first buffers; from then on the queue asks
 * for each refill through a callback until the decoder has no more input. Stopping, seeking,
 * reaching the end and decode errors all retire the queue and reposition the decoder, and the next
 * play builds a new one. The mutex guards the state shared by callers and queue callbacks, and
 * methods ending in Locked expect it to be held already.
 */
#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioFileStreamConstants.h"

namespace velora::platform::media {

namespace {

constexpr std::int64_t kFileNotFound = -43;
constexpr int kBufferCount = 3;
// With three buffers, about 0.3 seconds of sound is decoded ahead of what is heard.
constexpr double kBufferSeconds = 0.1;

// Describes interleaved float PCM, where a packet is a single frame: stereo gives 8 bytes per
// frame and per packet.
AudioStreamBasicDescription floatFormat(double sampleRate, std::uint32_t channels) {
    AudioStreamBasicDescription format;
    format.sampleRate = sampleRate;
    format.formatID = kAudioFormatLinearPCM;
    format.formatFlags = kLinearPCMFormatFlagIsFloat | kLinearPCMFormatFlagIsPacked;
    format.bytesPerFrame = channels * sizeof(float);
    format.bytesPerPacket = format.bytesPerFrame;
    format.framesPerPacket = 1;
    format.channelsPerFrame = channels;
    format.bitsPerChannel = 32;
    return format;
}

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const Url& url, ErrorRef* outError) {
    const auto path = url.filePath();
    if (!path || !std::filesystem::is_regular_file(*path)) {
        if (outError) *outError = Error::make(kOSStatusDomain, kFileNotFound, "The file does not exist.");
        return nullptr;
    }
    return make(MediaSource::openPath(*path), outError);
}

std::shared_ptr<AudioPlayer> AudioPlayer::initWithData(std::vector<std::uint8_t> data, ErrorRef* outError) {
    return make(MediaSource::openBytes(std::move(data)), outError);
}

std::shared_ptr<AudioPlayer> AudioPlayer::make(std::unique_ptr<MediaSource> source, ErrorRef* outError) {
    auto decoder = AudioFileDecoder::open(std::move(source), outError);
    if (!decoder) return nullptr;
    // The constructor is private, which rules out make_shared; shared ownership is needed because
    // the callbacks rely on weak_from_this.
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(std::move(decoder)));
}

AudioPlayer::AudioPlayer(std::unique_ptr<AudioFileDecoder> decoder) : decoder_(std::move(decoder)) {}

AudioPlayer::~AudioPlayer() {
    if (queue_) queue_->dispose();
}

void AudioPlayer::setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

bool AudioPlayer::prepareToPlay() {
    std::lock_guard lock(mutex_);
    return prepareLocked();
}

bool AudioPlayer::prepareLocked() {
    if (queue_) return true;
    // The player owns the queue and the queue holds these callbacks, so a strong pointer here
    // would keep both alive forever.
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    const auto format = floatFormat(decoder_->sampleRate(), decoder_->channels());
    const OSStatus created = AudioQueue::newOutput(format, [weak](AudioQueue& queue, AudioQueueBuffer* buffer) {
        if (auto self = weak.lock()) self->refill(queue, buffer);
    }, queue_);
    if (created != kNoErr) return false;
    queue_->addPropertyListener(kAudioQueueProperty_IsRunning, [weak](AudioQueue& queue, AudioQueuePropertyID) {
        if (auto self = weak.lock()) self->runningChanged(queue);
    });
    queue_->setParameter(kAudioQueueParam_Volume, volume_);
    // Whole frames are counted before multiplying, so a buffer never ends inside a frame: 44100 Hz
    // stereo gives 4410 frames, or 35280 bytes.
    const auto bytes = static_cast<std::uint32_t>(format.sampleRate * kBufferSeconds) * format.bytesPerFrame;
    // Filling can hit a decode error, which retires the queue; the loop therefore checks queue_
    // again before each buffer.
    for (int i = 0; i < kBufferCount && queue_; ++i) {
        AudioQueueBuffer* buffer = nullptr;
        if (queue_->allocateBuffer(bytes, buffer) != kNoErr) return false;
        fillLocked(*queue_, buffer);
    }
    return queue_ != nullptr;
}

void AudioPlayer::refill(AudioQueue& queue, AudioQueueBuffer* buffer) {
    std::lock_guard lock(mutex_);
    // A callback from a retired queue may still be waiting for the lock; without this comparison
    // it would consume samples meant for the new queue.
    if (&queue == queue_.get()) fillLocked(queue, buffer);
}

void AudioPlayer::fillLocked(AudioQueue& queue, AudioQueueBuffer* buffer) {
    const std::uint32_t channels = decoder_->channels();
    const std::size_t wanted = buffer->audioDataBytesCapacity / sizeof(float);
    while (samples_.size() < wanted && !inputEnded_) {
        const auto status = decoder_->read(samples_, (wanted - samples_.size()) / channels);
        if (status == AudioFileDecoder::Status::Failed) {
            reportDecodeErrorLocked();
            // The queue has just been disposed of, so neither it nor the buffer may be touched
            // from here on.
            return;
        }
        if (status == AudioFileDecoder::Status::End) {
            // With loopsLeft_ at 2, the first two ends rewind and the third ends the input, giving
            // three plays in all. A negative count is never lowered, so it loops until stopped. A
            // rewind that fails also ends the input.
            if (loopsLeft_ != 0 && decoder_->seek(0)) {
                if (loopsLeft_ > 0) --loopsLeft_;
            } else {
                inputEnded_ = true;
            }
        }
    }
    // Rounds down to whole frames: 7 stereo samples yield 6, and the odd one stays in samples_.
    const std::size_t count = std::min(wanted, samples_.size()) / channels * channels;
    if (count > 0) {
        std::memcpy(buffer->audioData, samples_.data(), count * sizeof(float));
        buffer->audioDataByteSize = static_cast<std::uint32_t>(count * sizeof(float));
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count));
        queue.enqueueBuffer(buffer, 0, nullptr);
    }
    // Passing false lets the buffers already queued play out; the finish is reported later, when
    // the queue says it is no longer running.
    if (inputEnded_ && samples_.size() < channels) queue.stop(false);
}

void AudioPlayer::runningChanged(AudioQueue& queue) {
    std::weak_ptr<AudioPlayerDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        std::uint32_t running = 1;
        std::uint32_t size = sizeof running;
        // Only a current queue that stopped after its input ran out counts as finished.
        if (&queue != queue_.get() || queue.getProperty(kAudioQueueProperty_IsRunning, &running, size) != kNoErr ||
            running || !inputEnded_) {
            return;
        }
        playing_ = false;
        retireQueueLocked(0);
        delegate = delegate_;
    }
    // Posted after the lock is released, and with weak references, so a player or delegate that is
    // gone by then is simply skipped.
    RunLoop::main().post([weak = weak_from_this(), delegate] {
        auto self = weak.lock();
        auto listener = delegate.lock();
        if (self && listener) listener->audioPlayerDidFinishPlaying(*self, true);
    });
}

void AudioPlayer::reportDecodeErrorLocked() {
    playing_ = false;
    // The position is worked out before the queue goes, since it is derived from the queue's
    // clock.
    retireQueueLocked(currentTimeLocked());
    auto error = Error::make(kOSStatusDomain, kAudioFileStreamError_InvalidFile, "The audio data could not be decoded.");
    RunLoop::main().post([weak = weak_from_this(), delegate = delegate_, error] {
        auto self = weak.lock();
        auto listener = delegate.lock();
        if (self && listener) listener->audioPlayerDecodeErrorDidOccur(*self, error);
    });
}

void AudioPlayer::retireQueueLocked(double position) {
    if (queue_) {
        queue_->dispose();
        queue_.reset();
    }
    samples_.clear();
    inputEnded_ = false;
    // Restores the full loop count, so a later play repeats as often as the first.
    loopsLeft_ = numberOfLoops_;
    startPosition_ = position;
    decoder_->seek(position);
}

bool AudioPlayer::play() {
    std::lock_guard lock(mutex_);
    if (!prepareLocked() || queue_->start() != kNoErr) return false;
    playing_ = true;
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard lock(mutex_);
    // The queue and its filled buffers are kept, so play() carries on from there; stop() discards
    // them.
    if (queue_) queue_->pause();
    playing_ = false;
}

void AudioPlayer::stop() {
    std::lock_guard lock(mutex_);
    playing_ = false;
    retireQueueLocked(currentTimeLocked());
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

double AudioPlayer::duration() const { return decoder_->duration(); }

double AudioPlayer::currentTimeLocked() const {
    AudioTimeStamp time;
    // Without a queue, or while it has no time to give, the position is where playback would
    // start.
    if (!queue_ || queue_->getCurrentTime(time) != kNoErr) return startPosition_;
    const double position = startPosition_ + time.sampleTime / decoder_->sampleRate();
    const double length = decoder_->duration();
    if (length <= 0) return position;
    // Queue time keeps growing across loops. Starting at 8 in a 10 second sound, 5 seconds later
    // the position is 3 when looping and 10 when not.
    return numberOfLoops_ != 0 ? std::fmod(position, length) : std::min(position, length);
}

double AudioPlayer::currentTime() const {
    std::lock_guard lock(mutex_);
    return currentTimeLocked();
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard lock(mutex_);
    const bool wasPlaying = playing_;
    // Dropping the queue also drops buffers decoded from the old position, which would otherwise
    // be heard first.
    retireQueueLocked(std::clamp(seconds, 0.0, decoder_->duration()));
    if (wasPlaying && prepareLocked()) queue_->start();
}

float AudioPlayer::volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (queue_) queue_->setParameter(kAudioQueueParam_Volume, volume_);
}

int AudioPlayer::numberOfLoops() const {
    std::lock_guard lock(mutex_);
    return numberOfLoops_;
}

void AudioPlayer::setNumberOfLoops(int loops) {
    std::lock_guard lock(mutex_);
    numberOfLoops_ = loops;
    // Takes effect during playback too, counting from the pass being decoded now.
    loopsLeft_ = loops;
}

}  // namespace velora::platform::media

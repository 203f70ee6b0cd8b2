/*
 * Plays an HTTP audio stream on a thread of its own. start() launches the thread, which opens the
 * stream and turns a run loop; the parser's callbacks then copy packets into a ring of buffers
 * that the output queue plays and hands back. Callers, the streaming thread and the queue's
 * callbacks share the state, stop reason and error code under lock_, which is taken again by
 * methods already holding it. The buffer marks and their count belong to queueBuffersMutex_; where
 * both locks are held, lock_ comes first. Waiting for buffers happens without lock_, because the
 * queue's callbacks may need it.
 */
#include "Classes/media/AudioStreamPlayer.h"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ResourceBundle.h"
#include "Classes/uikit/UIDeviceHardware.h"
#include "Classes/Namespace.h"

namespace velora::app {

using namespace platform::media;
using platform::net::HTTPMessage;
using platform::net::HTTPReadStream;

namespace {

// calculatedBitRate() trusts the measured average only once more than this many packets have been
// counted.
constexpr std::uint64_t kBitRateEstimationMinPackets = 50;
// Counting stops here, so the measured average, and the duration derived from it, settles instead
// of drifting for the whole stream.
constexpr std::uint64_t kPacketStatisticsLimit = 5000;
// Replaces a zero bitRate_ when packets arrive, so that zero no longer stands once audio has been
// seen.
constexpr std::uint32_t kUnknownButPacketsSeen = 0xFFFFFFFF;
// Seek requests, drained buffers and the exit condition are looked at between run loop turns, so
// this limit also bounds how late an idle loop notices them.
constexpr auto kRunLoopTurn = std::chrono::milliseconds(250);
constexpr auto kStopPoll = std::chrono::milliseconds(100);
// HE-AAC v2 needs both the capability and at least this platform version.
constexpr std::uint32_t kHeAacV2Capability = 0x400000;
// 793.0 is above the 550.32 required below, so the version test in readFormatList() holds and the
// device capability decides.
constexpr double kCoreFoundationVersionNumber = 793.0;
constexpr double kHeAacV2MinimumVersion = 550.32;

AudioStreamPlayer::Maker& installedMaker() {
    static AudioStreamPlayer::Maker maker;
    return maker;
}

// The streamer that started its thread last hears the session's interruptions.
std::mutex& interruptionTargetMutex() {
    static std::mutex mutex;
    return mutex;
}
// Weak, so being the target does not keep a player alive. Read and written under
// interruptionTargetMutex().
std::weak_ptr<AudioStreamPlayer>& interruptionTarget() {
    static std::weak_ptr<AudioStreamPlayer> target;
    return target;
}

std::string localizedError(const std::string& key) {
    return platform::ui::ResourceBundle::mainBundle().localizedStringForKey(key, key, "Errors");
}

}  // namespace

// An installed maker replaces the player altogether. Otherwise the object must be owned by a
// shared_ptr from the start, since noteInterruptionTarget() relies on weak_from_this().
std::shared_ptr<AudioStreamPlayer> AudioStreamPlayer::initWithURL(const Url& url) {
    if (const Maker& maker = installedMaker()) return maker(url);
    return std::shared_ptr<AudioStreamPlayer>(new AudioStreamPlayer(url));
}

// Installing an empty maker brings back the built-in construction in initWithURL().
void AudioStreamPlayer::installMaker(Maker maker) { installedMaker() = std::move(maker); }

// Escapes before parsing, so that an address with spaces or other raw characters can still be
// parsed. Anything but http and https gives no address.
std::optional<Url> AudioStreamPlayer::streamAddress(const std::string& text) {
    auto url = Url::parse(PercentEscapes::escape(text));
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    return url;
}

AudioStreamPlayer::AudioStreamPlayer(Url url) : url_(std::move(url)) {}

// The queue's callbacks reach the player by a plain pointer: its thread ends
// before the player goes.
AudioStreamPlayer::~AudioStreamPlayer() {
    // requestStop() rather than stop(): the join below already waits for the thread, so polling
    // the state would add nothing.
    if (internalThread_.joinable()) {
        requestStop();
        internalThread_.join();
    }
    // Comes after the thread's join because cleanUp(), at the end of that thread, is what fills
    // disposedQueue_. The queue's callbacks hold a plain pointer to this player, so they must be
    // over before the members go.
    if (disposedQueue_) disposedQueue_->join();
    std::lock_guard lock(interruptionTargetMutex());
    // During destruction this player's own weak reference has already expired, so the test clears
    // it but leaves a target that belongs to another living player.
    if (interruptionTarget().expired()) interruptionTarget().reset();
}

// ---- Conditions and state ----

bool AudioStreamPlayer::isFinishing() {
    Lock lock(lock_);
    // An error counts until cleanUp() has brought the state back to initialized. A temporary stop
    // does not count, because enqueueBuffer() starts the queue again from it.
    return (errorCode_ != 0 && state_ != kStateInitialized) ||
           ((state_ == kStateStopping || state_ == kStateStopped) && stopReason_ != kStopTemporarily);
}

// Narrower than isFinishing(): while the state is still stopping, the loop keeps turning until the
// queue's listener reports the stop and sets the stopped state.
bool AudioStreamPlayer::runLoopShouldExit() {
    Lock lock(lock_);
    return errorCode_ != 0 || (state_ == kStateStopped && stopReason_ != kStopTemporarily);
}

bool AudioStreamPlayer::isWaiting() {
    Lock lock(lock_);
    return isFinishing() || state_ == kStateStartingFileThread || state_ == kStateWaitingForData ||
           state_ == kStateWaitingForQueueToStart || state_ == kStateBuffering;
}

// Setting the current state again posts nothing. The lambda carries only the player's address as
// the sender's identity and does not keep the player alive.
void AudioStreamPlayer::setState(int state) {
    Lock lock(lock_);
    if (state_ == state) return;
    state_ = state;
    const void* sender = this;
    platform::performOnMain(
        [sender] { platform::NotificationCenter::defaultCenter().post(kStatusChangedNotification, sender); });
}

std::int64_t AudioStreamPlayer::fileLength() {
    Lock lock(lock_);
    return fileLength_;
}

// The position in seconds at which the current queue's clock began; progress() adds the queue's
// own time to it.
double AudioStreamPlayer::seekTime() {
    Lock lock(lock_);
    return seekTime_;
}

// The number of buffers the queue holds at the moment, given as a double.
double AudioStreamPlayer::bufferFillPercentage() {
    std::lock_guard lock(queueBuffersMutex_);
    return buffersUsed_;
}

// ---- Errors ----

std::string AudioStreamPlayer::stringForErrorCode(int code) {
    static const std::map<int, std::string> texts = {
        {0, "No error."},
        {1, "Network connection failed"},
        {2, "File stream get property failed."},
        {3, "File stream seek failed."},
        {4, "Parse bytes failed."},
        {5, "Open audio file stream failed."},
        {6, "Close audio file stream failed."},
        {7, "No audio data found."},
        {8, "Audio queue creation failed."},
        {9, "Audio buffer allocation failed."},
        {10, "Queueing of audio buffer failed."},
        {11, "Audio queue add listener failed."},
        {12, "Audio queue remove listener failed."},
        {13, "Audio queue start failed."},
        {14, "Audio queue dispose failed."},
        {15, "Audio queue buffers don't match."},
        {16, "Audio queue dispose failed."},
        {17, "Audio queue stop failed."},
        {18, "Audio queue flush failed."},
        {20, "Audio queue get current time failed."},
        {21, "Audio packets are larger than kAQDefaultBufSize."},
    };
    const auto found = texts.find(code);
    // A code without an entry, such as 19, gets the general text.
    return found == texts.end() ? "Audio playback failed" : found->second;
}

// Records the error and lets the streaming thread wind down: runLoopShouldExit() sees the code
// after the current turn, and cleanUp() follows.
void AudioStreamPlayer::failWithErrorCode(int code) {
    Lock lock(lock_);
    // The first error wins; failures that follow from it neither replace the code nor raise
    // another alert.
    if (errorCode_ != 0) return;
    errorCode_ = code;
    if (state_ == kStatePlaying || state_ == kStateBuffering || state_ == kStatePaused) {
        // The state changes before the queue stops, because handlePropertyChangeForQueue() moves
        // on to stopped only if it finds the stopping state.
        setState(kStateStopping);
        stopReason_ = kStopError;
        if (audioQueue_) audioQueue_->stop(true);
    }
    {
        // A queue that never started hands no buffer back to a thread waiting for one.
        std::lock_guard bufferLock(queueBuffersMutex_);
        queueBufferReadyCondition_.notify_all();
    }
    // The alert has the same text for every code. It is posted on the failing thread, not through
    // performOnMain() as state changes are.
    presentAlertWithTitle(localizedError("File Error"), localizedError("Unable to configure network read stream."));
}

void AudioStreamPlayer::presentAlertWithTitle(const std::string& title, const std::string& message) {
    platform::NotificationCenter::defaultCenter().post(kPresentAlertNotification, this,
                                                       platform::Dict::make({{"title", title}, {"message", message}}));
}

// ---- Player operations ----

void AudioStreamPlayer::start() {
    Lock lock(lock_);
    // pause() is a toggle, so calling it on a paused player resumes it.
    if (state_ == kStatePaused) {
        pause();
        return;
    }
    // A thread that has ended stays joinable until it is joined, so a player whose thread has
    // finished is not launched again here. Assigning over a joinable std::thread would terminate
    // the program.
    if (state_ != kStateInitialized || internalThread_.joinable()) return;
    // Set before the thread exists: startInternal() compares against this state to find out
    // whether a stop came in between.
    setState(kStateStartingFileThread);
    internalThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "InternalThread");
        startInternal();
    });
}

// Toggles between playing and paused and does nothing in other states. Both states are reached
// only with a queue in place, hence no null check.
void AudioStreamPlayer::pause() {
    Lock lock(lock_);
    if (state_ == kStatePlaying) {
        if (audioQueue_->pause() != kNoErr) {
            failWithErrorCode(14);
            return;
        }
        setState(kStatePaused);
    } else if (state_ == kStatePaused) {
        if (audioQueue_->start() != kNoErr) {
            failWithErrorCode(13);
            return;
        }
        // After a stream that ended while paused, the queue plays out and stops.
        setState(stopReason_ == kStopEndOfStream ? kStateStopping : kStatePlaying);
    }
}

// Blocks until cleanUp() has set the initialized state. Calling it on the streaming thread, or
// while holding lock_, would wait forever, since cleanUp() needs both. If the queue refuses to
// stop, it returns without waiting.
void AudioStreamPlayer::stop() {
    if (!requestStop()) return;
    while (state_ != kStateInitialized) std::this_thread::sleep_for(kStopPoll);
}

// Asks for the stop without waiting for it. With a queue in use the state goes to stopping and the
// queue's listener completes it; otherwise there is nothing to play out and the state goes
// straight to stopped. Returns false only if the queue could not be stopped.
bool AudioStreamPlayer::requestStop() {
    Lock lock(lock_);
    const int state = state_;
    if (audioQueue_ && (state == kStateWaitingForQueueToStart || state == kStatePlaying ||
                        state == kStateBuffering || state == kStatePaused)) {
        setState(kStateStopping);
        stopReason_ = kStopUserAction;
        if (audioQueue_->stop(true) != kNoErr) {
            failWithErrorCode(17);
            return false;
        }
    } else if (state != kStateInitialized) {
        setState(kStateStopped);
        stopReason_ = kStopUserAction;
    }
    // A seek still pending is dropped, so the streaming thread does not act on it after the stop.
    seekWasRequested_ = false;
    return true;
}

// Only records the request; the streaming thread carries it out in seekIfRequested(). Of several
// requests made before that, the last one counts.
void AudioStreamPlayer::seekToTime(double seconds) {
    {
        Lock lock(lock_);
        requestedSeekTime_ = seconds;
        seekWasRequested_ = true;
    }
    // A paused queue hands no buffer back: the streaming thread waiting for
    // one would get to the seek only once the user resumed.
    std::lock_guard bufferLock(queueBuffersMutex_);
    // Notifying under the mutex keeps the wake-up from falling between a waiter's check of its
    // condition and its going to sleep.
    queueBufferReadyCondition_.notify_all();
}

bool AudioStreamPlayer::isSeekRequested() {
    Lock lock(lock_);
    return seekWasRequested_;
}

double AudioStreamPlayer::progress() {
    Lock lock(lock_);
    // The rate is zero until createQueue() has copied it from the format. Written as a negation,
    // the test also turns away a NaN.
    if (!(sampleRate_ > 0)) return lastProgress_;
    const int state = state_;
    if (state != kStatePlaying && state != kStateBuffering && state != kStateStopping && state != kStatePaused) {
        return lastProgress_;
    }
    if (!audioQueue_) return lastProgress_;
    AudioTimeStamp time;
    const OSStatus status = audioQueue_->getCurrentTime(time);
    // A stopped queue has no current time; that is no failure, so the last known position stands.
    if (status == kAudioQueueStatus_Stopped) return lastProgress_;
    if (status != kNoErr) {
        failWithErrorCode(20);
        return lastProgress_;
    }
    // The queue counts samples from its own start, so the seek position is added: after a seek to
    // 30 s, 88200 samples at 44100 per second give 30 + 2 = 32 s. The clamp keeps a negative
    // sample time from showing as a negative position.
    lastProgress_ = std::max(0.0, seekTime_ + time.sampleTime / sampleRate_);
    return lastProgress_;
}

double AudioStreamPlayer::calculatedBitRate() {
    Lock lock(lock_);
    if (vbr_) {
        if (packetDuration_ != 0 && processedPacketsCount_ > kBitRateEstimationMinPackets) {
            // Whole bytes: 100 packets with 41850 bytes in total average 418. At 1152 frames per
            // packet and 44100 Hz a packet lasts about 0.0261 s, so the result is 8 * 418 /
            // 0.0261, about 128000 bits per second.
            const std::uint64_t averagePacketSize = processedPacketsSizeTotal_ / processedPacketsCount_;
            return 8.0 * static_cast<double>(averagePacketSize) / packetDuration_;
        }
        return bitRate_;
    }
    // With a constant rate the format alone gives the answer: 4 bytes per packet of one frame at
    // 44100 Hz make about 1411200 bits per second. The result is also stored, so this getter
    // changes bitRate_.
    bitRate_ = packetDuration_ == 0
                   ? 0
                   : static_cast<std::uint32_t>(static_cast<std::uint64_t>(8.0 * asbd_.bytesPerPacket / packetDuration_));
    return bitRate_;
}

double AudioStreamPlayer::duration() {
    Lock lock(lock_);
    const double rate = calculatedBitRate();
    if (rate == 0 || fileLength_ == 0) return 0;
    // The factor 0.125 turns bits into bytes. With 1601000 bytes in all, data from offset 1000 and
    // 128000 bits per second, it is 1600000 / 16000 = 100 s. Zero stands for a length not known
    // yet.
    return static_cast<double>(fileLength_ - dataOffset_) / (rate * 0.125);
}

// ---- Metering ----

bool AudioStreamPlayer::isMeteringEnabled() {
    Lock lock(lock_);
    std::uint32_t enabled = 0;
    std::uint32_t size = sizeof enabled;
    return audioQueue_ && audioQueue_->getProperty(kAudioQueueProperty_EnableLevelMetering, &enabled, size) == kNoErr &&
           enabled == 1;
}

// The setting lives in the queue: before createQueue() has made one, the call has no effect and is
// not remembered.
void AudioStreamPlayer::setMeteringEnabled(bool enabled) {
    Lock lock(lock_);
    if (!audioQueue_ || isMeteringEnabled() == enabled) return;
    const std::uint32_t value = enabled ? 1 : 0;
    audioQueue_->setProperty(kAudioQueueProperty_EnableLevelMetering, &value, sizeof value);
}

float AudioStreamPlayer::peakPowerForChannel(std::uint32_t channel) {
    Lock lock(lock_);
    // Metering switched off, no queue yet and a channel out of range all read as zero.
    if (!isMeteringEnabled() || channel >= numberOfChannels_) return 0;
    // The property delivers the levels of all channels at once, so there must be room for each
    // even though one is returned.
    std::vector<AudioQueueLevelMeterState> levels(numberOfChannels_);
    std::uint32_t size = static_cast<std::uint32_t>(levels.size() * sizeof(AudioQueueLevelMeterState));
    if (audioQueue_->getProperty(kAudioQueueProperty_CurrentLevelMeter, levels.data(), size) != kNoErr) return 0;
    return levels[channel].peakPower;
}

float AudioStreamPlayer::averagePowerForChannel(std::uint32_t channel) {
    Lock lock(lock_);
    if (!isMeteringEnabled() || channel >= numberOfChannels_) return 0;
    std::vector<AudioQueueLevelMeterState> levels(numberOfChannels_);
    std::uint32_t size = static_cast<std::uint32_t>(levels.size() * sizeof(AudioQueueLevelMeterState));
    if (audioQueue_->getProperty(kAudioQueueProperty_CurrentLevelMeter, levels.data(), size) != kNoErr) return 0;
    return levels[channel].averagePower;
}

// ---- The streaming thread ----

void AudioStreamPlayer::startInternal() {
    bool opened = false;
    {
        Lock lock(lock_);
        // A stop before this thread got the lock has already changed the state. Setting it to
        // initialized releases a stop() that is polling for it.
        if (state_ != kStateStartingFileThread) {
            setState(kStateInitialized);
            return;
        }
        AudioSession& session = AudioSession::sharedInstance();
        // The handler captures no player, because the session may call it after this one is gone;
        // it looks up the current target each time.
        session.initialize([](std::uint32_t interruptionState) {
            std::shared_ptr<AudioStreamPlayer> target;
            {
                std::lock_guard targetLock(interruptionTargetMutex());
                target = interruptionTarget().lock();
            }
            // Called after the target mutex is released. This thread takes lock_ and then that
            // mutex, so taking lock_ inside it here could deadlock. The shared_ptr keeps the
            // player alive during the call.
            if (target) target->handleInterruptionChangeToState(interruptionState);
        });
        session.setCategory(AudioSession::kAudioSessionCategory_MediaPlayback);
        session.setActive(true);
        noteInterruptionTarget();
        opened = openReadStream();
    }
    // The loop runs without lock_, so that callers and the queue's callbacks get their turn.
    // cleanUp() follows even if the stream did not open, since it is what returns the state to
    // initialized.
    if (opened) runStreamingLoop();
    cleanUp();
}

void AudioStreamPlayer::noteInterruptionTarget() {
    std::lock_guard lock(interruptionTargetMutex());
    interruptionTarget() = weak_from_this();
}

void AudioStreamPlayer::runStreamingLoop() {
    platform::RunLoop& loop = platform::RunLoop::current();
    bool ran = true;
    do {
        ran = loop.runOnce(platform::RunLoop::kDefaultMode, kRunLoopTurn);
        // Seeks are made here, between turns, and not inside a parser callback that is still
        // working on the old stream.
        seekIfRequested();
        if (!pauseWhenDrained()) break;
    } while (ran && !runLoopShouldExit());
}

// The stream reopens only once the stopped queue has handed every buffer
// back: the counts that decide when the queue starts again would otherwise
// still hold the old buffers, and the queue would never start.
void AudioStreamPlayer::seekIfRequested() {
    {
        Lock lock(lock_);
        if (!seekWasRequested_) return;
        // Cleared before the seek is made, so that a request arriving meanwhile is kept for the
        // next turn.
        seekWasRequested_ = false;
        if (isFinishing() || !internalSeekToTime(requestedSeekTime_)) return;
    }
    waitForReturnedBuffers();
    Lock lock(lock_);
    // Checked again, because a stop or an error may have come while lock_ was free during the
    // wait.
    if (!isFinishing()) openReadStream();
}

// Outside the monitor: the queue's thread may need it before it gets to them.
void AudioStreamPlayer::waitForReturnedBuffers() {
    std::unique_lock bufferLock(queueBuffersMutex_);
    // Has no time limit: it depends on the queue handing back each buffer through
    // handleBufferCompleteForQueue(), which wakes it.
    queueBufferReadyCondition_.wait(bufferLock, [this] { return buffersUsed_ == 0; });
}

// Under the monitor: a stop() or pause() between the check and the pause
// would otherwise be overwritten by the buffering state, and the thread would
// go on playing with stop() waiting for it forever.
bool AudioStreamPlayer::pauseWhenDrained() {
    Lock lock(lock_);
    {
        std::lock_guard bufferLock(queueBuffersMutex_);
        // True means only that the loop may go on, which includes having nothing to do here. False
        // is kept for a queue that failed to pause.
        if (buffersUsed_ != 0 || state_ != kStatePlaying) return true;
    }
    if (audioQueue_->pause() != kNoErr) {
        failWithErrorCode(14);
        return false;
    }
    // enqueueBuffer() leaves this state again once enough buffers are filled.
    setState(kStateBuffering);
    return true;
}

void AudioStreamPlayer::cleanUp() {
    Lock lock(lock_);
    if (stream_) {
        stream_->close();
        stream_.reset();
    }
    if (audioFileStream_) {
        if (audioFileStream_->close() != kNoErr) failWithErrorCode(6);
        audioFileStream_.reset();
    }
    if (audioQueue_) {
        if (audioQueue_->dispose() != kNoErr) failWithErrorCode(16);
        // Kept for the destructor to join. Joining here, with lock_ held, could hang on a queue
        // callback that is waiting for lock_.
        disposedQueue_ = std::move(audioQueue_);
    }
    {
        // Wakes nothing now, but leaves the hand-over as it was at the start.
        std::lock_guard bufferLock(queueBuffersMutex_);
        inuse_ = {};
        buffersUsed_ = 0;
    }
    AudioSession::sharedInstance().setActive(false);
    {
        std::lock_guard targetLock(interruptionTargetMutex());
        // A player that started later may have become the target; its entry must stay.
        if (interruptionTarget().lock().get() == this) interruptionTarget().reset();
    }
    endBackgroundTask();
    httpHeaders_.reset();
    bytesFilled_ = 0;
    packetsFilled_ = 0;
    seekByteOffset_ = 0;
    packetBufferSize_ = 0;
    // Comes last because stop() reads the state without lock_ and returns as soon as it sees this
    // value; by then everything above must be released.
    setState(kStateInitialized);
}

void AudioStreamPlayer::beginBackgroundTask() {
    if (!platform::Device::current().isMultitaskingSupported()) return;
    // Runs at every start of the queue, so the earlier task is ended first and at most one is
    // held.
    endBackgroundTask();
    bgTaskId_ = platform::ui::UIApplication::sharedApplication().beginBackgroundTask(nullptr);
}

void AudioStreamPlayer::endBackgroundTask() {
    // Makes a repeated call harmless: without a task there is nothing to end.
    if (bgTaskId_ == platform::ui::UIBackgroundTaskInvalid) return;
    platform::ui::UIApplication::sharedApplication().endBackgroundTask(bgTaskId_);
    bgTaskId_ = platform::ui::UIBackgroundTaskInvalid;
}

// ---- Parser callbacks ----

int AudioStreamPlayer::chooseFormatListEntry(const std::vector<AudioFormatListItem>& entries, bool heAacV2Capable) {
    // The first acceptable entry wins, in the stream's order. For HE v2, HE, plain AAC the result
    // is 0 on a capable device and 1 on another; a list with only plain AAC gives -1.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t format = entries[i].format.formatID;
        if (format == kAudioFormatMPEG4AAC_HE || (format == kAudioFormatMPEG4AAC_HE_V2 && heAacV2Capable)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AudioStreamPlayer::handlePropertyChangeForFileStream(AudioFileStream& stream, AudioFileStreamPropertyID property) {
    Lock lock(lock_);
    if (isFinishing()) return;
    if (property == kAudioFileStreamProperty_DataFormat) {
        // A format already known is kept, so a later report does not overwrite the one
        // readFormatList() may have chosen.
        if (asbd_.sampleRate == 0 && stream.getProperty(kAudioFileStreamProperty_DataFormat, asbd_) != kNoErr) {
            failWithErrorCode(2);
        }
    } else if (property == kAudioFileStreamProperty_AudioDataByteCount) {
        if (stream.getProperty(kAudioFileStreamProperty_AudioDataByteCount, audioDataByteCount_) != kNoErr) {
            failWithErrorCode(2);
            return;
        }
        // The byte count and the data offset can arrive in either order, so both branches compute
        // the length. A count of 1000000 first gives 1000000; an offset of 4096 after it corrects
        // that to 1004096.
        fileLength_ = dataOffset_ + static_cast<std::int64_t>(audioDataByteCount_);
    } else if (property == kAudioFileStreamProperty_DataOffset) {
        std::int64_t offset = 0;
        if (stream.getProperty(kAudioFileStreamProperty_DataOffset, offset) != kNoErr) {
            failWithErrorCode(2);
            return;
        }
        dataOffset_ = offset;
        if (audioDataByteCount_ != 0) fileLength_ = dataOffset_ + static_cast<std::int64_t>(audioDataByteCount_);
    } else if (property == kAudioFileStreamProperty_FormatList) {
        readFormatList(stream);
    } else if (property == kAudioFileStreamProperty_ReadyToProducePackets) {
        // Stays set until handleAudioPackets() receives the first packets.
        discontinuous_ = true;
    }
}

void AudioStreamPlayer::readFormatList(AudioFileStream& stream) {
    std::uint32_t size = 0;
    if (stream.getPropertyInfo(kAudioFileStreamProperty_FormatList, &size, nullptr) != kNoErr) {
        failWithErrorCode(2);
        return;
    }
    std::vector<AudioFormatListItem> entries(size / sizeof(AudioFormatListItem));
    // Rounded down to whole entries, so that the size passed on matches the vector exactly.
    size = static_cast<std::uint32_t>(entries.size() * sizeof(AudioFormatListItem));
    if (stream.getProperty(kAudioFileStreamProperty_FormatList, size, entries.data()) != kNoErr) {
        failWithErrorCode(2);
        return;
    }
    // The call may return fewer bytes than announced; the entries it did not fill must not be
    // considered.
    entries.resize(size / sizeof(AudioFormatListItem));
    const bool heAacV2Capable = UIDeviceHardware().platformHasCapability(kHeAacV2Capability) &&
                                kCoreFoundationVersionNumber >= kHeAacV2MinimumVersion;
    const int chosen = chooseFormatListEntry(entries, heAacV2Capable);
    // Without a match, the format from the DataFormat property stays in use.
    if (chosen >= 0) asbd_ = entries[static_cast<std::size_t>(chosen)].format;
}

void AudioStreamPlayer::handleAudioPackets(std::uint32_t numberBytes, std::uint32_t numberPackets,
                                           const void* inputData,
                                           const AudioStreamPacketDescription* packetDescriptions) {
    {
        Lock lock(lock_);
        if (isFinishing()) return;
        if (bitRate_ == 0) bitRate_ = kUnknownButPacketsSeen;
        discontinuous_ = false;
        if (!audioQueue_) {
            // Packet descriptions come with variable-size packets, so their presence in the first
            // delivery decides the mode for the queue about to be created.
            vbr_ = packetDescriptions != nullptr;
            createQueue();
            // createQueue() leaves the pointer empty when it fails and has already recorded the
            // error.
            if (!audioQueue_) return;
        }
    }
    // From here on lock_ is free: the copying may wait for a buffer, and the queue's callbacks may
    // need lock_ before they can hand one back.
    const auto* data = static_cast<const std::uint8_t*>(inputData);
    if (packetDescriptions) {
        copyDescribedPackets(numberPackets, data, numberBytes, packetDescriptions);
    } else {
        copyPlainBytes(data, numberBytes);
    }
}

void AudioStreamPlayer::copyDescribedPackets(std::uint32_t numberPackets, const std::uint8_t* data,
                                             std::uint32_t numberBytes,
                                             const AudioStreamPacketDescription* packetDescriptions) {
    for (std::uint32_t i = 0; i < numberPackets; ++i) {
        const AudioStreamPacketDescription& packet = packetDescriptions[i];
        const std::uint32_t size = packet.dataByteSize;
        if (processedPacketsCount_ < kPacketStatisticsLimit) {
            processedPacketsSizeTotal_ += size;
            ++processedPacketsCount_;
        }
        {
            Lock lock(lock_);
            if (isFinishing()) return;
            // Added up in 64 bits, so that a large offset cannot wrap round and pass the check
            // against the delivered bytes.
            if (packet.startOffset < 0 || static_cast<std::uint64_t>(packet.startOffset) + size > numberBytes) {
                failWithErrorCode(4);
                return;
            }
            // A packet is not split over buffers, so one larger than a whole buffer could never be
            // queued.
            if (size > packetBufferSize_) {
                failWithErrorCode(21);
                return;
            }
        }
        // With 2048-byte buffers and 1800 bytes filled, 248 are left: a packet of 418 sends the
        // buffer off and goes into the next one.
        if (packetBufferSize_ - bytesFilled_ < size) enqueueBuffer();
        // False means that a seek or an error ended the wait; the remaining packets of this
        // delivery are dropped.
        if (!waitForFreeBuffer()) return;
        {
            Lock lock(lock_);
            // Both are checked again: lock_ was free during the wait, and enqueueBuffer() may have
            // returned without emptying the buffer.
            if (isFinishing() || bytesFilled_ + size > packetBufferSize_) return;
            AudioQueueBuffer* buffer = audioQueueBuffer_[fillBufferIndex_];
            std::memcpy(buffer->audioData + bytesFilled_, data + packet.startOffset, size);
            packetDescs_[packetsFilled_] = packet;
            // The parser's offset refers to its own data; the queue needs the offset within this
            // buffer.
            packetDescs_[packetsFilled_].startOffset = bytesFilled_;
            bytesFilled_ += size;
            ++packetsFilled_;
        }
        // Sent off as soon as the description array is full, so that the next packet does not
        // write past its end.
        if (packetsFilled_ >= kAQMaxPacketDescs) enqueueBuffer();
    }
}

void AudioStreamPlayer::copyPlainBytes(const std::uint8_t* data, std::uint32_t numberBytes) {
    while (numberBytes > 0) {
        if (kAQDefaultBufSize - bytesFilled_ < numberBytes) enqueueBuffer();
        if (!waitForFreeBuffer()) return;
        Lock lock(lock_);
        if (isFinishing() || bytesFilled_ >= packetBufferSize_) return;
        // Takes at most what still fits; the loop carries the rest into the following buffers.
        const std::uint32_t copied = std::min(kAQDefaultBufSize - bytesFilled_, numberBytes);
        std::memcpy(audioQueueBuffer_[fillBufferIndex_]->audioData + bytesFilled_, data, copied);
        bytesFilled_ += copied;
        // Zero makes enqueueBuffer() pass no descriptions, as bytes of constant-size packets need
        // none.
        packetsFilled_ = 0;
        data += copied;
        numberBytes -= copied;
    }
}

// ---- The output queue ----

void AudioStreamPlayer::createQueue() {
    Lock lock(lock_);
    sampleRate_ = asbd_.sampleRate;
    // The length of a packet in seconds: 1152 frames at 44100 Hz last about 0.0261 s. Zero marks
    // it as unknown for calculatedBitRate().
    packetDuration_ = sampleRate_ > 0 ? asbd_.framesPerPacket / sampleRate_ : 0;
    numberOfChannels_ = asbd_.channelsPerFrame;
    std::shared_ptr<AudioQueue> queue;
    if (AudioQueue::newOutput(
            asbd_, [this](AudioQueue&, AudioQueueBuffer* buffer) { handleBufferCompleteForQueue(buffer); }, queue) !=
        kNoErr) {
        failWithErrorCode(8);
        return;
    }
    if (queue->addPropertyListener(kAudioQueueProperty_IsRunning,
                                   [this](AudioQueue&, AudioQueuePropertyID) { handlePropertyChangeForQueue(); }) !=
        kNoErr) {
        // The queue is still local here and in the buffer loop below, so disposing of it leaves
        // audioQueue_ empty, which is how handleAudioPackets() learns of the failure.
        queue->dispose();
        failWithErrorCode(11);
        return;
    }
    packetBufferSize_ = kAQDefaultBufSize;
    if (vbr_) {
        std::uint32_t bound = 0;
        // A buffer must hold the largest packet. The upper bound is asked for first, then the
        // maximum found; if neither is known, the default size stays.
        if (audioFileStream_->getProperty(kAudioFileStreamProperty_PacketSizeUpperBound, bound) == kNoErr && bound != 0) {
            packetBufferSize_ = bound;
        } else if (audioFileStream_->getProperty(kAudioFileStreamProperty_MaximumPacketSize, bound) == kNoErr &&
                   bound != 0) {
            packetBufferSize_ = bound;
        }
    }
    for (AudioQueueBuffer*& buffer : audioQueueBuffer_) {
        if (queue->allocateBuffer(packetBufferSize_, buffer) != kNoErr) {
            queue->dispose();
            failWithErrorCode(9);
            return;
        }
    }
    std::uint32_t cookieSize = 0;
    // The cookie holds setup data that decoders of some formats need. Many streams have none, so
    // its absence is not an error.
    if (audioFileStream_->getPropertyInfo(kAudioFileStreamProperty_MagicCookieData, &cookieSize, nullptr) == kNoErr &&
        cookieSize > 0) {
        std::vector<std::uint8_t> cookie(cookieSize, 0);
        if (audioFileStream_->getProperty(kAudioFileStreamProperty_MagicCookieData, cookieSize, cookie.data()) ==
            kNoErr) {
            queue->setProperty(kAudioQueueProperty_MagicCookie, cookie.data(), cookieSize);
        }
    }
    // Published only when the listener, buffers and cookie are in place, so other methods never
    // find a half-prepared queue.
    audioQueue_ = std::move(queue);
}

void AudioStreamPlayer::enqueueBuffer() {
    Lock lock(lock_);
    // Returning here leaves bytesFilled_ as it was, which is why the callers check the room again
    // before copying.
    if (isFinishing() || !stream_) return;
    AudioQueueBuffer* buffer = audioQueueBuffer_[fillBufferIndex_];
    int used = 0;
    {
        std::lock_guard bufferLock(queueBuffersMutex_);
        // Marked before the hand-over: the queue may return the buffer at once on its own thread,
        // and its decrement must not come before this increment.
        inuse_[fillBufferIndex_] = true;
        used = ++buffersUsed_;
    }
    buffer->audioDataByteSize = bytesFilled_;
    const OSStatus status = audioQueue_->enqueueBuffer(buffer, packetsFilled_,
                                                       packetsFilled_ > 0 ? packetDescs_.data() : nullptr);
    if (status != kNoErr) {
        failWithErrorCode(10);
        return;
    }
    const int state = state_;
    const bool aboutToPlay = state == kStateWaitingForData || state == kStateBuffering ||
                             (state == kStateStopped && stopReason_ == kStopTemporarily);
    // Playback begins once all buffers but one are filled, which gives a reserve against a slow
    // network. At the end of the file no more data will come, so whatever is queued is started.
    if (state == kStateFlushingEndOfFile || (used == kNumberOfBuffers - 1 && aboutToPlay)) {
        if (state == kStateBuffering) {
            if (audioQueue_->start() != kNoErr) {
                failWithErrorCode(13);
                return;
            }
            beginBackgroundTask();
            // Set directly, because the listener reacts only to the waiting-for-start and stopping
            // states, not to buffering.
            setState(kStatePlaying);
        } else {
            // Set before the start, since the listener turns exactly this state into playing when
            // the queue reports that it runs.
            setState(kStateWaitingForQueueToStart);
            if (audioQueue_->start() != kNoErr) {
                failWithErrorCode(13);
                return;
            }
            beginBackgroundTask();
        }
    }
    // Moves round the ring. The next buffer may still be with the queue; waitForFreeBuffer() deals
    // with that before the next copy.
    fillBufferIndex_ = (fillBufferIndex_ + 1) % kNumberOfBuffers;
    bytesFilled_ = 0;
    packetsFilled_ = 0;
}

// Before every copy, not after every enqueue: a seek may end the wait with
// the buffer still queued, and the packets on their way to it come from
// before the seek.
bool AudioStreamPlayer::waitForFreeBuffer() {
    std::unique_lock bufferLock(queueBuffersMutex_);
    queueBufferReadyCondition_.wait(
        bufferLock, [this] { return !inuse_[fillBufferIndex_] || seekWasRequested_ || errorCode_ != 0; });
    // A seek or an error may have ended the wait with the buffer still queued. True is returned
    // only for a buffer that may be written to.
    return !inuse_[fillBufferIndex_];
}

void AudioStreamPlayer::handleBufferCompleteForQueue(AudioQueueBuffer* buffer) {
    const auto found = std::find(audioQueueBuffer_.begin(), audioQueueBuffer_.end(), buffer);
    // A buffer that is not one of the ring's has no mark to clear, so the error is recorded and
    // the waiting threads are woken to see it.
    if (found == audioQueueBuffer_.end()) {
        failWithErrorCode(15);
        std::lock_guard bufferLock(queueBuffersMutex_);
        queueBufferReadyCondition_.notify_all();
        return;
    }
    {
        std::lock_guard bufferLock(queueBuffersMutex_);
        inuse_[static_cast<std::size_t>(found - audioQueueBuffer_.begin())] = false;
        // Matches the increment in enqueueBuffer(). At zero it lets waitForReturnedBuffers()
        // finish and makes pauseWhenDrained() pause a playing queue.
        --buffersUsed_;
    }
    // Outside the lock, so that the woken thread does not block on it at once.
    queueBufferReadyCondition_.notify_all();
}

// The listener fires when the queue starts and when it stops; the state, not the property's value,
// tells which change was awaited. In other states the report is ignored.
void AudioStreamPlayer::handlePropertyChangeForQueue() {
    Lock lock(lock_);
    if (state_ == kStateWaitingForQueueToStart) {
        setState(kStatePlaying);
        beginBackgroundTask();
    } else if (state_ == kStateStopping) {
        setState(kStateStopped);
    }
}

// Builds on pause() being a toggle: the beginning turns a playing stream into a paused one and the
// end resumes it. The session is made active again first, so that the queue restarts into an
// active session.
void AudioStreamPlayer::handleInterruptionChangeToState(std::uint32_t interruptionState) {
    if (interruptionState == AudioSession::kAudioSessionEndInterruption) {
        AudioSession::sharedInstance().setActive(true);
        pause();
    } else if (interruptionState == AudioSession::kAudioSessionBeginInterruption) {
        pause();
    }
}

}  // namespace velora::app

/*
 * Drives AudioQueue as a streaming player would, on null outputs. File bytes go through an
 * AudioFileStream into a list of packets, a feeder copies these into queue buffers from the output
 * callback, and the paced output plays them by the manual clock. Tests move that clock and wait in
 * real time for the queue to catch up or report a change of its running state. Callbacks run on
 * another thread than the test, so shared lists and counters are locked or atomic, and a queue is
 * disposed of and joined before the objects its callbacks use go away.
 */
#include "platform/media/AudioQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <mutex>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioFileStream.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NullAudioSink.h"
#include "platform/media/PacketDecoder.h"
#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::media {
namespace {

using testsupport::AudioFixtures;
using testsupport::TempDirectory;

// The packets of a file (or of its part from a byte offset on), as a parser
// hands them out.
struct ParsedAudio {
    AudioStreamBasicDescription format;
    std::vector<std::uint8_t> cookie;
    std::vector<std::vector<std::uint8_t>> packets;
    // Declared last and so destroyed first, while the members its callbacks write to still exist.
    // It is kept after parsing for seeks and further bytes.
    std::unique_ptr<AudioFileStream> stream;
};

// The stream's callbacks hold a raw pointer to the result, so it lives on the heap, where its
// address stays the same when the owner is handed on. Later calls to parseBytes on the same stream
// append to the same packet list.
std::unique_ptr<ParsedAudio> parse(const std::vector<std::uint8_t>& bytes) {
    auto parsed = std::make_unique<ParsedAudio>();
    ParsedAudio* audio = parsed.get();
    AudioFileStream::open(
        [audio](AudioFileStream& stream, AudioFileStreamPropertyID property, std::uint32_t*) {
            if (property == kAudioFileStreamProperty_DataFormat) stream.getProperty(property, audio->format);
            if (property == kAudioFileStreamProperty_MagicCookieData) {
                // The cookie's length varies, so it is asked for before the bytes are fetched. A
                // format without a cookie leaves the vector empty.
                std::uint32_t size = 0;
                stream.getPropertyInfo(property, &size, nullptr);
                audio->cookie.resize(size);
                stream.getProperty(property, size, audio->cookie.data());
            }
        },
        [audio](std::uint32_t bytes, std::uint32_t count, const void* data, const AudioStreamPacketDescription* descriptions) {
            const auto* base = static_cast<const std::uint8_t*>(data);
            if (!descriptions) {  // linear PCM: pieces that fit a buffer
                // 10000 bytes become pieces of 4096, 4096 and 1808. 4096 is a multiple of the 2 or
                // 4 bytes of a 16-bit mono or stereo frame, so no frame is split.
                for (std::uint32_t offset = 0; offset < bytes; offset += 4096) {
                    audio->packets.emplace_back(base + offset, base + std::min(bytes, offset + 4096));
                }
                return;
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                const auto* start = base + descriptions[i].startOffset;
                audio->packets.emplace_back(start, start + descriptions[i].dataByteSize);
            }
        },
        0, parsed->stream);
    EXPECT_EQ(parsed->stream->parseBytes(bytes), kNoErr);
    return parsed;
}

// Feeds packets into a queue from its output callback, as players do, and
// asks for a deferred stop once the last one is queued.
class Feeder {
public:
    explicit Feeder(std::vector<std::vector<std::uint8_t>> packets, bool described)
        : packets_(std::move(packets)), described_(described) {}

    // Runs on the test's thread while play() fills the first buffers and later on the queue's,
    // hence the lock. It packs whole packets; one that does not fit waits for the next buffer.
    // Four PCM pieces of 4096 bytes fill a 16 KiB buffer exactly, which is why the comparison
    // allows equality.
    void refill(AudioQueue& queue, AudioQueueBuffer* buffer) {
        std::lock_guard lock(mutex_);
        // Counts each call, including the three play() makes itself and those that find no packets
        // left.
        ++returned_;
        std::vector<AudioStreamPacketDescription> descriptions;
        buffer->audioDataByteSize = 0;
        while (next_ < packets_.size() &&
               buffer->audioDataByteSize + packets_[next_].size() <= buffer->audioDataBytesCapacity) {
            const auto& packet = packets_[next_++];
            std::copy(packet.begin(), packet.end(), buffer->audioData + buffer->audioDataByteSize);
            // The offset is the size before this packet is added, so the description must be made
            // before the size grows.
            descriptions.push_back({buffer->audioDataByteSize, 0, static_cast<std::uint32_t>(packet.size())});
            buffer->audioDataByteSize += static_cast<std::uint32_t>(packet.size());
        }
        // With the packets used up the buffer stays out of the queue, which then plays what it
        // still holds.
        if (buffer->audioDataByteSize == 0) return;
        EXPECT_EQ(queue.enqueueBuffer(buffer, described_ ? static_cast<std::uint32_t>(descriptions.size()) : 0,
                                      described_ ? descriptions.data() : nullptr),
                  kNoErr);
        // The stop comes after the last buffer is queued, so that buffer is still played. Audio
        // that fits in three buffers gets here while play() is still filling them, before start()
        // is called.
        if (next_ == packets_.size() && !stopAsked_) {
            stopAsked_ = true;
            queue.stop(false);
        }
    }
    int returned() {
        std::lock_guard lock(mutex_);
        return returned_;
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> packets_;
    bool described_;
    std::size_t next_ = 0;
    int returned_ = 0;
    bool stopAsked_ = false;
};

class AudioQueueTest : public ::testing::Test {
protected:
    void SetUp() override { clock = ManualClock::install(); }
    // Ends a hold on start reports first, since that setting is static and would reach the next
    // test. The queue's callbacks use this fixture and its feeder, so join() must return before
    // those are destroyed.
    void TearDown() override {
        AudioQueue::holdStartReports(false);
        if (queue) {
            queue->dispose();
            queue->join();
        }
        Clock::install(nullptr);
    }

    // A queue on the clock-paced null output, fed from `audio`, with three buffers queued.
    void play(const ParsedAudio& audio) {
        // Made before the queue, whose callback dereferences it. Compressed packets need
        // descriptions and linear PCM does not.
        feeder = std::make_unique<Feeder>(audio.packets, audio.format.formatID != kAudioFormatLinearPCM);
        ASSERT_EQ(AudioQueue::newOutput(
                      audio.format, [this](AudioQueue& q, AudioQueueBuffer* buffer) { feeder->refill(q, buffer); }, queue,
                      AudioOutput::Kind::PacedNull),
                  kNoErr);
        // Set before any buffer is queued: for AAC from an MP4 file the cookie carries the
        // configuration its decoder needs.
        if (!audio.cookie.empty()) {
            ASSERT_EQ(queue->setProperty(kAudioQueueProperty_MagicCookie, audio.cookie.data(),
                                         static_cast<std::uint32_t>(audio.cookie.size())),
                      kNoErr);
        }
        // Added before start(), so the first change to running is not missed. Each change is kept
        // with the clock time at which the listener saw it.
        ASSERT_EQ(queue->addPropertyListener(kAudioQueueProperty_IsRunning,
                                             [this](AudioQueue& q, AudioQueuePropertyID) {
                                                 std::uint32_t running = 0;
                                                 std::uint32_t size = sizeof running;
                                                 q.getProperty(kAudioQueueProperty_IsRunning, &running, size);
                                                 std::lock_guard lock(mutex);
                                                 runningChanges.push_back({running, elapsed()});
                                             }),
                  kNoErr);
        // Filled directly, so that audio is waiting when the queue starts; afterwards the callback
        // refills these same buffers.
        for (int i = 0; i < 3; ++i) {
            AudioQueueBuffer* buffer = nullptr;
            ASSERT_EQ(queue->allocateBuffer(16 * 1024, buffer), kNoErr);
            feeder->refill(*queue, buffer);
        }
        // Taken before start(), because the listener may call elapsed() as soon as the queue runs.
        startedAt = clock->now();
        ASSERT_EQ(queue->start(), kNoErr);
    }

    double elapsed() const { return toSeconds(clock->now() - startedAt); }
    // Gives the queue's own position in seconds, or -1 when it has none, which cannot match a
    // target in advanceTo(). The sampleRate member must be that of the audio played.
    double queueSeconds() {
        AudioTimeStamp time;
        return queue->getCurrentTime(time) == kNoErr ? time.sampleTime / sampleRate : -1;
    }
    std::size_t changes() {
        std::lock_guard lock(mutex);
        return runningChanges.size();
    }
    // Waits (in real time) until the queue has caught up with the clock.
    void advanceTo(double seconds) {
        // The target counts from startedAt, so calls take absolute times: advanceTo(4.0) and then
        // advanceTo(9.95) moves the clock by 5.95 s the second time.
        clock->advanceSeconds(seconds - elapsed());
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return std::fabs(queueSeconds() - seconds) < 0.001; }, std::chrono::seconds(10)))
            << "queue at " << queueSeconds() << " s";
    }
    bool waitFor(const std::function<bool()>& condition) {
        return RunLoop::main().runUntil(condition, std::chrono::seconds(10));
    }

    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<AudioQueue> queue;
    std::unique_ptr<Feeder> feeder;
    TimePoint startedAt;
    double sampleRate = 44100;
    std::mutex mutex;
    // Running state and seconds since startedAt, in the order reported; written by the listener
    // under the mutex.
    std::vector<std::pair<std::uint32_t, double>> runningChanges;
};

TEST_F(AudioQueueTest, TenSecondMp3PlaysOnTheNullOutputToItsEndAtTenSecondsOfClockTime) {
    const auto audio = parse(AudioFixtures::contents(fixtures.ffmpegTone("ten.mp3", 10.0, {"-c:a", "libmp3lame", "-b:a", "128k"})));
    play(*audio);
    ASSERT_TRUE(waitFor([&] { return changes() == 1; }));
    // The manual clock has not moved since play(), so the time is exactly zero.
    EXPECT_EQ(runningChanges[0], (std::pair<std::uint32_t, double>{1, 0.0}));

    advanceTo(4.0);
    advanceTo(9.95);
    EXPECT_EQ(changes(), 1u);  // still playing
    // Moves the clock directly, because advanceTo() would wait for a position that a stopped queue
    // does not give. The clock jumps there in one move, so the stop is stamped 10.1 and not 10.0.
    clock->advanceSeconds(10.1 - elapsed());
    ASSERT_TRUE(waitFor([&] { return changes() == 2; }));
    EXPECT_EQ(runningChanges[1].first, 0u);
    EXPECT_DOUBLE_EQ(runningChanges[1].second, 10.1);
    AudioTimeStamp time;
    EXPECT_EQ(queue->getCurrentTime(time), kAudioQueueStatus_Stopped);
    // Three of the calls came from play(), so more than three shows that the queue handed buffers
    // back.
    EXPECT_GT(feeder->returned(), 3);
}

TEST_F(AudioQueueTest, SeekToTheMiddlePlaysTheSecondHalfFromTimeZero) {
    const auto bytes = AudioFixtures::contents(fixtures.ffmpegTone("ten.m4a", 10.0, {"-c:a", "aac", "-movflags", "+faststart"}));
    auto whole = parse(bytes);
    play(*whole);
    advanceTo(1.0);

    // As a streamer seeks: ask the parser where the middle packet lies, stop
    // the queue at once, and feed the bytes from there.
    std::int64_t middle = static_cast<std::int64_t>(5.0 * 44100 / whole->format.framesPerPacket);
    std::int64_t byteOffset = 0;
    std::uint32_t flags = 0;
    // With 1024 frames to a packet, 5.0 * 44100 / 1024 is cut to packet 215, which starts at about
    // 4.99 s.
    ASSERT_EQ(whole->stream->seek(middle, byteOffset, flags), kNoErr);
    ASSERT_EQ(queue->stop(true), kNoErr);
    // Waits for the report of the stop, so that it cannot land in the list after it is cleared for
    // the second queue.
    ASSERT_TRUE(waitFor([&] { return changes() == 2; }));
    std::int64_t dataOffset = 0;
    ASSERT_EQ(whole->stream->getProperty(kAudioFileStreamProperty_DataOffset, dataOffset), kNoErr);
    // The stream adds to this list, so the packets of the first pass must go or the sound would
    // start from the beginning again.
    whole->packets.clear();
    // The seek gives an offset from the start of the audio data, so the data's own offset is added
    // to find the place in the file. The flag tells the parser that these bytes do not follow the
    // ones it saw last.
    ASSERT_EQ(whole->stream->parseBytes({bytes.data() + dataOffset + byteOffset, bytes.size() - static_cast<std::size_t>(dataOffset + byteOffset)},
                                        kAudioFileStreamParseFlag_Discontinuity),
              kNoErr);
    queue->dispose();
    queue.reset();
    // play() starts a new count of changes and a new startedAt, so the times below are measured
    // from the seek.
    runningChanges.clear();
    play(*whole);

    // About five seconds are left from the middle packet: still playing at 4.9 and over by 5.2.
    advanceTo(4.9);
    EXPECT_EQ(changes(), 1u);
    clock->advanceSeconds(5.2 - elapsed());
    ASSERT_TRUE(waitFor([&] { return changes() == 2; }));
}

TEST_F(AudioQueueTest, InterruptedSessionPausesAndItsEndResumes) {
    const auto audio = parse(AudioFixtures::contents(fixtures.ffmpegTone("tone.wav", 5.0, {"-c:a", "pcm_s16le"})));
    AudioSession& session = AudioSession::sharedInstance();
    std::atomic<int> interruptions{0};
    session.initialize([&](std::uint32_t state) {
        // What a streamer does: pause on the begin, reactivate and resume on the end.
        if (state == AudioSession::kAudioSessionEndInterruption) session.setActive(true);
        if (state == AudioSession::kAudioSessionBeginInterruption) {
            queue->pause();
        } else {
            queue->start();
        }
        // Raised last, so a test that sees the new count knows that the pause or start has been
        // called.
        ++interruptions;
    });
    ASSERT_EQ(session.setCategory(AudioSession::kAudioSessionCategory_MediaPlayback), kNoErr);
    EXPECT_EQ(session.categoryName(), AudioSession::kCategoryPlayback);
    session.setActive(true);
    play(*audio);
    advanceTo(1.0);

    session.beginInterruption();
    ASSERT_TRUE(waitFor([&] { return interruptions == 1; }));
    EXPECT_FALSE(session.isActive());
    // The clock goes to 3.0 s while the queue stays at 1.0. From here the two differ, so
    // advanceTo() no longer fits and the position is compared directly.
    clock->advanceSeconds(2.0);
    EXPECT_DOUBLE_EQ(queueSeconds(), 1.0);  // held while interrupted

    session.endInterruption();
    ASSERT_TRUE(waitFor([&] { return interruptions == 2; }));
    EXPECT_TRUE(session.isActive());
    clock->advanceSeconds(1.5);
    // Played on from where it was held.
    EXPECT_TRUE(waitFor([&] { return std::fabs(queueSeconds() - 2.5) < 0.001; })) << queueSeconds();
    // The session is shared by the process and its callback refers to locals of this test, so the
    // callback is taken out before they go.
    session.initialize(nullptr);
}

TEST_F(AudioQueueTest, ImmediateStopHandsEveryBufferBackAndTheTimeStops) {
    const auto audio = parse(AudioFixtures::contents(fixtures.ffmpegTone("tone.aac", 5.0, {"-c:a", "aac", "-f", "adts"})));
    play(*audio);
    advanceTo(0.5);
    const int returnedBefore = feeder->returned();
    ASSERT_EQ(queue->stop(true), kNoErr);
    // The three buffers from play() are all with the queue, so an immediate stop must add exactly
    // three calls. The clock does not move meanwhile, so they cannot come back by being played.
    ASSERT_TRUE(waitFor([&] { return changes() == 2 && feeder->returned() == returnedBefore + 3; }));
    AudioTimeStamp time;
    EXPECT_EQ(queue->getCurrentTime(time), kAudioQueueStatus_Stopped);
    // Starts as 1, so a call that wrote nothing would fail the check below.
    std::uint32_t running = 1;
    std::uint32_t size = sizeof running;
    EXPECT_EQ(queue->getProperty(kAudioQueueProperty_IsRunning, &running, size), kNoErr);
    EXPECT_EQ(running, 0u);
}

TEST_F(AudioQueueTest, AHeldStartPlaysAndIsReportedOnlyAtTheRelease) {
    const auto audio = parse(AudioFixtures::contents(fixtures.ffmpegTone("tone.mp3", 2.0, {"-c:a", "libmp3lame"})));
    AudioQueue::holdStartReports(true);
    play(*audio);
    // Returns once the queue's position is 0.5 s, which shows that it plays although no change has
    // been reported.
    advanceTo(0.5);
    EXPECT_EQ(changes(), 0u);
    AudioQueue::holdStartReports(false);
    ASSERT_TRUE(waitFor([&] { return changes() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(runningChanges[0].first, 1u);
}

TEST_F(AudioQueueTest, LevelMetersFollowTheVolume) {
    // Must be set before advanceTo(): at the default 44100, one second of this tone would read as
    // half a second.
    sampleRate = 22050;
    const auto audio = parse(AudioFixtures::contents(fixtures.ffmpegTone("mono.wav", 3.0, {"-c:a", "pcm_s16le"}, 22050, 1)));
    play(*audio);
    std::uint32_t size = 0;
    ASSERT_EQ(queue->getPropertySize(kAudioQueueProperty_CurrentLevelMeter, size), kNoErr);
    EXPECT_EQ(size, sizeof(AudioQueueLevelMeterState));
    AudioQueueLevelMeterState level;
    // Levels are refused until metering is switched on, although the size of the property can
    // already be asked for.
    EXPECT_EQ(queue->getProperty(kAudioQueueProperty_CurrentLevelMeter, &level, size), kAudioQueueErr_InvalidPropertyValue);
    const std::uint32_t on = 1;
    ASSERT_EQ(queue->setProperty(kAudioQueueProperty_EnableLevelMetering, &on, sizeof on), kNoErr);
    advanceTo(1.0);  // the blocks decoded from here on are measured
    advanceTo(1.5);
    ASSERT_EQ(queue->getProperty(kAudioQueueProperty_CurrentLevelMeter, &level, size), kNoErr);
    // ffmpeg's sine has an amplitude of 1/8: a root mean square of 1/8/sqrt(2).
    EXPECT_NEAR(level.peakPower, 0.125, 0.01);
    EXPECT_NEAR(level.averagePower, 0.125 / std::sqrt(2.0), 0.01);

    ASSERT_EQ(queue->setParameter(kAudioQueueParam_Volume, 0.5f), kNoErr);
    // Two steps, as after switching metering on, so that the reading comes from audio decoded at
    // the new volume. Half of 0.125 is 0.0625, and the tolerance of 0.01 keeps the two apart.
    advanceTo(2.0);
    advanceTo(2.5);
    ASSERT_EQ(queue->getProperty(kAudioQueueProperty_CurrentLevelMeter, &level, size), kNoErr);
    EXPECT_NEAR(level.peakPower, 0.0625, 0.01);
}

// The queue decodes a copy: a client that writes over a buffer the moment it
// comes back does not change what plays.
TEST_F(AudioQueueTest, ABufferIsTheClientsOnceHandedBackAndWhatItHeldStillPlays) {
    const auto audio = parse(AudioFixtures::contents(fixtures.ffmpegTone("one.mp3", 1.0, {"-c:a", "libmp3lame", "-b:a", "128k"})));
    // Decodes the same packets without a queue to learn how many samples to expect; the drain adds
    // what the decoder still holds at the end.
    auto decoder = PacketDecoder::make(audio->format, {});
    ASSERT_TRUE(decoder);
    std::vector<float> reference;
    for (const auto& packet : audio->packets) decoder->decode(packet, reference);
    decoder->drain(reference);

    std::atomic<int> returned{0};
    ASSERT_EQ(AudioQueue::newOutput(
                  audio->format,
                  [&returned](AudioQueue&, AudioQueueBuffer* buffer) {
                      // Wipes the buffer as soon as it is handed back, so a queue still reading
                      // from it would lose its packets.
                      std::fill(buffer->audioData, buffer->audioData + buffer->audioDataBytesCapacity, 0);
                      ++returned;
                  },
                  queue, AudioOutput::Kind::UnpacedNull),
              kNoErr);
    AudioQueueBuffer* buffer = nullptr;
    // One second at 128 kbit/s is about 16000 bytes, so the whole sound fits in one buffer and the
    // callback is expected once.
    ASSERT_EQ(queue->allocateBuffer(64 * 1024, buffer), kNoErr);
    std::vector<AudioStreamPacketDescription> descriptions;
    for (const auto& packet : audio->packets) {
        ASSERT_LE(buffer->audioDataByteSize + packet.size(), buffer->audioDataBytesCapacity);
        std::copy(packet.begin(), packet.end(), buffer->audioData + buffer->audioDataByteSize);
        descriptions.push_back({buffer->audioDataByteSize, 0, static_cast<std::uint32_t>(packet.size())});
        buffer->audioDataByteSize += static_cast<std::uint32_t>(packet.size());
    }
    ASSERT_EQ(queue->enqueueBuffer(buffer, static_cast<std::uint32_t>(descriptions.size()), descriptions.data()), kNoErr);
    // The counter covers the whole process, earlier tests included, so the difference is what
    // counts.
    const std::uint64_t before = NullAudioSink::framesWrittenInProcess();
    ASSERT_EQ(queue->start(), kNoErr);
    ASSERT_EQ(queue->stop(false), kNoErr);
    // Waits for both the return of the buffer and the end of the run: the buffer comes back while
    // its sound may still be playing. The clock is never moved, as this output is not paced by it.
    ASSERT_TRUE(waitFor([&] {
        std::uint32_t running = 1;
        std::uint32_t size = sizeof running;
        return returned == 1 && queue->getProperty(kAudioQueueProperty_IsRunning, &running, size) == kNoErr && !running;
    }));
    // The reference holds one float for each channel of a frame, so it is divided by the channel
    // count. Numbers of frames are compared, not the samples themselves.
    EXPECT_EQ(NullAudioSink::framesWrittenInProcess() - before, reference.size() / audio->format.channelsPerFrame);
}

// A rate so slow that the lookahead holds less than a frame still plays: the
// queue takes a buffer while its output is empty, and a deferred stop ends.
TEST_F(AudioQueueTest, ARateTooSlowForAFrameOfLookaheadStillPlaysOutAndStops) {
    const AudioStreamBasicDescription slow{2, kAudioFormatLinearPCM, kLinearPCMFormatFlagIsSignedInteger, 2, 1, 2, 1, 16, 0};
    std::atomic<int> returned{0};
    ASSERT_EQ(AudioQueue::newOutput(
                  slow, [&returned](AudioQueue&, AudioQueueBuffer*) { ++returned; }, queue,
                  AudioOutput::Kind::UnpacedNull),
              kNoErr);
    AudioQueueBuffer* buffer = nullptr;
    ASSERT_EQ(queue->allocateBuffer(8, buffer), kNoErr);
    // Four frames of 2 bytes, two seconds of sound at 2 frames a second.
    buffer->audioDataByteSize = 8;
    ASSERT_EQ(queue->enqueueBuffer(buffer, 0, nullptr), kNoErr);
    ASSERT_EQ(queue->start(), kNoErr);
    ASSERT_EQ(queue->stop(false), kNoErr);
    EXPECT_TRUE(waitFor([&] {
        std::uint32_t running = 1;
        std::uint32_t size = sizeof running;
        return returned == 1 && queue->getProperty(kAudioQueueProperty_IsRunning, &running, size) == kNoErr && !running;
    }));
}

// Disposed of from another thread, the queue does not wait for a callback
// already running (it may wait for a lock the caller holds); join() does, so
// that what the callback reaches may go.
TEST_F(AudioQueueTest, JoinAfterDisposeWaitsForTheRunningCallback) {
    const auto audio = parse(AudioFixtures::contents(fixtures.ffmpegTone("t.wav", 0.5, {"-c:a", "pcm_s16le"})));
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> ended{false};
    ASSERT_EQ(AudioQueue::newOutput(
                  audio->format,
                  [&, released = release.get_future().share()](AudioQueue&, AudioQueueBuffer*) {
                      // A promise can be set once; a single buffer is queued, so the callback runs
                      // a single time.
                      entered.set_value();
                      released.wait();
                      ended = true;
                  },
                  queue, AudioOutput::Kind::PacedNull),
              kNoErr);
    AudioQueueBuffer* buffer = nullptr;
    ASSERT_EQ(queue->allocateBuffer(4096, buffer), kNoErr);
    const auto& packet = audio->packets.front();
    // The first PCM piece is at most 4096 bytes, the size of the buffer.
    std::copy(packet.begin(), packet.end(), buffer->audioData);
    buffer->audioDataByteSize = static_cast<std::uint32_t>(packet.size());
    ASSERT_EQ(queue->enqueueBuffer(buffer, 0, nullptr), kNoErr);
    auto inCallback = entered.get_future();
    ASSERT_EQ(queue->start(), kNoErr);
    // Makes sure the callback is running, and blocked, when the queue is disposed of.
    inCallback.wait();

    // The callback is released after this call, so a dispose() that waited for it would hang here.
    EXPECT_EQ(queue->dispose(), kNoErr);
    release.set_value();
    // The callback sets its flag as its last act, so the flag must be up once join() returns.
    queue->join();
    EXPECT_TRUE(ended);
}

TEST_F(AudioQueueTest, RefusesWhatItCannotPlay) {
    std::shared_ptr<AudioQueue> refused;
    const auto ignore = [](AudioQueue&, AudioQueueBuffer*) {};
    AudioStreamBasicDescription unknown{44100, fourCharCode("xxxx"), 0, 0, 1, 0, 2, 0, 0};
    EXPECT_EQ(AudioQueue::newOutput(unknown, ignore, refused, AudioOutput::Kind::PacedNull), kAudioQueueErr_CodecNotFound);

    AudioStreamBasicDescription mp3{44100, kAudioFormatMPEGLayer3, 0, 0, 1152, 0, 2, 0, 0};
    ASSERT_EQ(AudioQueue::newOutput(mp3, ignore, queue, AudioOutput::Kind::PacedNull), kNoErr);
    std::shared_ptr<AudioQueue> other;
    ASSERT_EQ(AudioQueue::newOutput(mp3, ignore, other, AudioOutput::Kind::PacedNull), kNoErr);
    AudioQueueBuffer* foreign = nullptr;
    ASSERT_EQ(other->allocateBuffer(1024, foreign), kNoErr);
    AudioQueueBuffer* buffer = nullptr;
    ASSERT_EQ(queue->allocateBuffer(1024, buffer), kNoErr);
    buffer->audioDataByteSize = 100;
    foreign->audioDataByteSize = 100;
    // Bytes 50 to 110 lie within the buffer's capacity of 1024 but beyond the 100 bytes in use.
    const AudioStreamPacketDescription outside{50, 0, 60};
    // The buffer was allocated by the other queue, and a queue takes its own buffers alone.
    EXPECT_EQ(queue->enqueueBuffer(foreign, 0, nullptr), kAudioQueueErr_InvalidBuffer);
    // MP3 packets vary in size, so a buffer without descriptions is refused.
    EXPECT_EQ(queue->enqueueBuffer(buffer, 0, nullptr), kAudioQueueErr_InvalidPacketDescription);
    EXPECT_EQ(queue->enqueueBuffer(buffer, 1, &outside), kAudioQueueErr_InvalidPacketDescription);
    const AudioStreamPacketDescription inside{0, 0, 100};
    // The refusals above left the buffer free. The queue is never started, so after this call the
    // buffer stays queued and a second try is refused.
    EXPECT_EQ(queue->enqueueBuffer(buffer, 1, &inside), kNoErr);
    EXPECT_EQ(queue->enqueueBuffer(buffer, 1, &inside), kAudioQueueErr_BufferInQueue);
    EXPECT_EQ(other->dispose(), kNoErr);
    EXPECT_EQ(other->start(), kAudioQueueErr_DisposalPending);
}

}  // namespace
}  // namespace velora::platform::media

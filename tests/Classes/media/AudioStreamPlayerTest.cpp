/*
 * Drives the streaming audio player against scripted HTTP servers and a null audio output, and
 * checks its states, its error codes and the exact frames that reach the output. The fixture
 * installs a clock that stands until a test moves it, so a track plays on in quarter-second steps
 * while the main loop delivers the player's notifications. Delivered states gather in one list,
 * whose neighbours are checked against a table of moves when a track has ended. A test that makes
 * a second player first removes the observers and clears that list. Frame counts are differences
 * of a counter kept for the whole process, compared with a reference decode of the same file.
 */
#include "Classes/media/AudioStreamPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Classes/session/Common.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/session/MusicPlayback.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaFaults.h"
#include "platform/media/MpegAudioHeader.h"
#include "platform/media/NullAudioSink.h"
#include "platform/net/TLSContext.h"
#include "support/system/AudioFixtures.h"
#include "support/foundation/QuietLoops.h"
#include "support/media/ReferenceDecode.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudService.h"
#include "testserver/IcyStation.h"
#include "testserver/ScriptedHttpPeer.h"
#include "testserver/TestCertificateAuthority.h"
#include "testserver/TestServer.h"

using velora::app::AudioStreamPlayer;
using velora::app::Common;
using velora::app::MusicPlayback;
using velora::app::MusicPlayerSlots;
using velora::platform::Clock;
using velora::platform::ManualClock;
using velora::platform::NotificationCenter;
using velora::platform::RunLoop;
using velora::platform::media::AudioQueue;
using velora::platform::media::AudioSession;
using velora::platform::media::MediaFaults;
using velora::platform::media::NullAudioSink;
using velora::testserver::CloudService;
using velora::testserver::IcyStation;
using velora::testserver::RecordedRequest;
using velora::testserver::TestServer;
using velora::testserver::ScriptedHttpPeer;
using velora::testserver::ScriptedReply;
using velora::testsupport::AudioFixtures;
using velora::testsupport::QuietLoops;
using velora::testsupport::ReferenceDecode;
using velora::testsupport::TempDirectory;

namespace {

using Player = AudioStreamPlayer;

// The rate of the tones the fixtures encode.
constexpr double kToneSampleRate = 44100;
// An MPEG-1 Layer III frame decodes to 1152 samples per channel, so a track that loses one whole
// packet comes out exactly this many frames short.
constexpr std::uint64_t kFramesPerMp3Packet = 1152;

// Every move the state machine may make; a notification reads the state at
// delivery, so intermediate states may be skipped.
bool reachable(int from, int to) {
    // Pairs of the player's state numbers, from and to. The cases further down tie some to their
    // constants: 2 waits for data, 4 waits for the queue to start, 5 plays, 6 buffers, 9 is
    // paused, and 0 is the idle state a player begins and ends in.
    static const std::set<std::pair<int, int>> moves = {
        {0, 1}, {1, 2}, {1, 0}, {1, 8}, {2, 3}, {2, 4}, {6, 4}, {8, 4}, {3, 4}, {6, 5}, {4, 5}, {5, 6}, {5, 9},
        {9, 5}, {5, 7}, {6, 7}, {9, 7}, {4, 7}, {2, 8}, {3, 8}, {7, 8}, {2, 7}, {7, 2}, {8, 2}, {5, 8}, {6, 8},
        {4, 8}, {9, 8}, {3, 7}, {2, 0}, {7, 0}, {8, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {9, 0}, {3, 5},
    };
    // A direct move needs no search.
    if (moves.count({from, to})) return true;
    // Skipped states: any path through the table.
    std::set<int> seen{from};
    // Depth-first search from the starting state. From 1 to 4 there is no direct move, but 1 to 2
    // and 2 to 4 are both in the table, so the pair counts as reachable.
    std::vector<int> frontier{from};
    while (!frontier.empty()) {
        const int at = frontier.back();
        frontier.pop_back();
        for (const auto& [a, b] : moves) {
            // insert() reports true on the first visit alone, so a state enters the frontier once
            // and cycles such as 5 to 6 and back cannot keep the loop going.
            if (a == at && seen.insert(b).second) frontier.push_back(b);
        }
    }
    // The starting state is in the set from the outset, so the same state delivered twice in a row
    // is accepted too.
    return seen.count(to) > 0;
}

// Common ground of the player tests: temporary audio files, a standing clock, the player under
// test and what its notifications told. The observers capture this fixture and read through its
// player pointer, so they have to be removed before that pointer is cleared or given to another
// player.
class AudioStreamPlayerTest : public ::testing::Test {
protected:
    // The output setting and the clock are in place before a test body can make a player, so
    // playback goes to the null sink and follows the manual clock from its first frame.
    void SetUp() override {
        MusicPlayback::install(MusicPlayerSlots::playbackHooks());
        setenv("VELORA_AUDIO_OUTPUT", "null", 1);
        clock = ManualClock::install();
    }
    // Faults and holds are lifted before stop(), so that the player shuts down with its queue's
    // reports flowing again. The observers go before the player they read, and the manual clock
    // goes last, after the player that plays by it.
    void TearDown() override {
        MediaFaults::reset();
        AudioQueue::holdStartReports(false);
        AudioQueue::holdCallbacks(false);
        // The pointer is null when a test has already dropped its player or never made one.
        if (player) player->stop();
        NotificationCenter::defaultCenter().removeObserver(this);
        player.reset();
        Clock::install(nullptr);
    }

    // Serves `content` with ranges, as `type`.
    std::unique_ptr<ScriptedHttpPeer> serve(const std::string& content, const std::string& type) {
        // Both strings are captured by value: the handler answers requests after serve() has
        // returned, and the type is often a temporary made from a literal.
        return std::make_unique<ScriptedHttpPeer>([content, type](const RecordedRequest& request) {
            return ScriptedReply::forRange(request.header("Range"), content, {{"Content-Type", type}});
        });
    }

    // Makes the player but does not start it, so the observers are registered before its first
    // change of state. The address must parse, as the result is dereferenced unchecked.
    void makePlayer(const std::string& address) {
        // The sink's counter covers the whole process and earlier tests have added to it, so the
        // count at this point is the zero that outputHoldsTheLookahead() measures from.
        framesAtStart = NullAudioSink::framesWrittenInProcess();
        player = Player::initWithURL(*velora::platform::Url::parse(address));
        // Records the state at delivery rather than the one that caused the notification. A quick
        // passage through a state may therefore be missing from the list, or a later state may
        // appear twice.
        NotificationCenter::defaultCenter().addObserver(this, Player::kStatusChangedNotification, player.get(),
                                                        [this](const auto&) { states.push_back(player->state()); });
        NotificationCenter::defaultCenter().addObserver(
            this, Player::kUpdateMetadataNotification, player.get(), [this](const auto& note) {
                // The mutex guards the titles against a reader in the test body, which takes the
                // same lock before it looks at them.
                std::lock_guard lock(titlesMutex);
                titles.push_back(note.userInfo->get("metadata").stringValue());
            });
    }

    // Moves the clock on in quarter seconds, serving the main loop, until the condition holds.
    bool playUntil(const std::function<bool()>& condition, double clockLimit = 120) {
        // With the default limit of 120 clock seconds this makes at most 480 steps of 0.25 s. Each
        // waits up to 40 ms of real time, so a condition that never holds costs about 19 s before
        // the test fails.
        for (double passed = 0; passed < clockLimit; passed += 0.25) {
            // The loop is served before the clock moves, which gives the player's threads real
            // time to decode and queue. A condition that already holds leaves the clock untouched.
            if (RunLoop::main().runUntil(condition, std::chrono::milliseconds(40))) return true;
            // Sampled at each step, so a position below zero is caught even when it lasts only
            // briefly.
            const double now = player->progress();
            ASSERT_GE_HELPER(now);
            clock->advanceSeconds(0.25);
        }
        // One last look, since the clock has moved once more after the final wait.
        return condition();
    }
    // A fatal gtest assertion can be used only in a function returning void, which playUntil() is
    // not. This helper records the failure and lets playback continue.
    void ASSERT_GE_HELPER(double progress) { EXPECT_GE(progress, 0.0); }

    // Playing with both buffers queued while the clock stands, the output
    // holding all the queue decodes ahead of it: until the clock moves, the
    // queue hands no buffer back, so the streamer stays playing. Checked in
    // that order, as a full output stays full, and the queue takes a buffer
    // only while it is not.
    bool bothBuffersQueued() {
        return RunLoop::main().runUntil(
            [&] {
                return outputHoldsTheLookahead() && player->bufferFillPercentage() == Player::kNumberOfBuffers &&
                       player->isPlaying();
            },
            std::chrono::seconds(30));
    }
    // Seconds written since makePlayer() less the seconds played give what the output still holds.
    // With 88200 frames written and a progress of 0.5 s, that is 2.0 - 0.5 = 1.5 s. It holds for a
    // track played from its beginning: a seek moves progress without writing the skipped frames,
    // so call it before seeking.
    bool outputHoldsTheLookahead() {
        const double written = static_cast<double>(NullAudioSink::framesWrittenInProcess() - framesAtStart);
        return written / kToneSampleRate - player->progress() >= AudioQueue::kLookaheadSeconds;
    }

    // The idle state is also that of a player not yet started, so the state alone proves nothing.
    // Requiring idle as the last delivered state shows that the player ran, ended, and had its
    // final notification handled.
    bool finished() { return player->state() == Player::kStateInitialized && !states.empty() && states.back() == 0; }

    // The common ending of the tests in which a track plays out. A fatal failure in here leaves
    // just this helper, and the calling test carries on with its own checks.
    void expectPlayedToTheEnd() {
        ASSERT_TRUE(playUntil([&] { return finished(); }));
        EXPECT_EQ(player->errorCode(), 0);
        EXPECT_EQ(player->stopReason(), Player::kStopEndOfStream);
        // Compares each delivered state with the one before it. The list must hold the states of a
        // single player, or the last state of one would be paired with the first of the next.
        for (std::size_t i = 1; i < states.size(); ++i) {
            EXPECT_TRUE(reachable(states[i - 1], states[i])) << states[i - 1] << " -> " << states[i];
        }
    }

    // Declared before the fixtures because members are built in this order and the fixtures take
    // the folder's path. On the way out the folder is destroyed after them.
    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Player> player;
    // The process-wide frame count when makePlayer() ran. It stays 0 for a player that came from
    // elsewhere, so the lookahead check does not suit such a player.
    std::uint64_t framesAtStart = 0;
    // States in the order their notifications were delivered, for the player made last once a test
    // has cleared the list between two players.
    std::vector<int> states;
    std::mutex titlesMutex;
    std::vector<std::string> titles;
};

// Copies by iterator range rather than as a C string, so zero bytes inside the audio are kept and
// size() is the length of the file.
std::string fileContents(const std::string& path) {
    const auto bytes = AudioFixtures::contents(path);
    return std::string(bytes.begin(), bytes.end());
}

// One encoded test file: the name serves as file name and as URL path, the type is sent as
// Content-Type, and the arguments are ffmpeg's encoding options.
struct Track {
    const char* name;
    const char* type;
    std::vector<std::string> arguments;
};

// gtest prints a parameter through this operator, so a failure names the track instead of dumping
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Track& track) { return out << track.name; }

// Joins the fixture with a parameter, which TEST_P needs; the same pattern is used for the other
// parameterised suites below.
class PlayToTheEnd : public AudioStreamPlayerTest, public ::testing::WithParamInterface<Track> {};

// Plays one track without a seek or a pause. The frame count has to match the reference decode
// exactly, so a dropped, repeated or cut packet shows even when the timing looks right.
TEST_P(PlayToTheEnd, PlaysWholeTrackAndEndsIdleWithEndOfStream) {
    const Track& track = GetParam();
    const std::string path = fixtures.ffmpegTone(track.name, 6.0, track.arguments);
    const std::string content = fileContents(path);
    const auto peer = serve(content, track.type);
    makePlayer(peer->baseUrl() + "/" + track.name);
    const std::uint64_t framesBefore = NullAudioSink::framesWrittenInProcess();
    player->start();
    double seenDuration = 0;
    // Well past the first 50 packets.
    ASSERT_TRUE(playUntil([&] { return player->isPlaying() && player->progress() > 2.0; }));
    seenDuration = player->duration();
    expectPlayedToTheEnd();
    // Taken as a difference from the count before start(), and exact: no tolerance is given for
    // frames, only for the clock readings below.
    EXPECT_EQ(NullAudioSink::framesWrittenInProcess() - framesBefore, ReferenceDecode::frameCount(path));
    // The last reading of the clock comes at most one quarter second before the end.
    EXPECT_NEAR(player->progress(), 6.0, 0.3);
    // AAC's rate is an average over its first packets.
    EXPECT_NEAR(seenDuration, 6.0, 0.25);
    // The player asks for station titles on plain files too, since it cannot know beforehand what
    // the address serves. A start from the beginning sends no Range header.
    EXPECT_EQ(peer->recorder().requests().front().header("icy-metadata"), "1");
    EXPECT_FALSE(peer->recorder().requests().front().hasHeader("Range"));
}

// gtest allows letters, digits and underscores in a test name, so the dot of the file name is
// replaced: cbr.mp3 becomes cbr_mp3. Each file name needs a dot, or replace() would throw on a
// position past the end.
INSTANTIATE_TEST_SUITE_P(
    Tracks, PlayToTheEnd,
    ::testing::Values(Track{"cbr.mp3", "audio/mpeg", {"-c:a", "libmp3lame", "-b:a", "128k"}},
                      Track{"vbr.mp3", "audio/mpeg", {"-c:a", "libmp3lame", "-q:a", "4"}},
                      Track{"tone.aac", "audio/aac", {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}},
                      Track{"tone.wav", "audio/x-wav", {"-c:a", "pcm_s16le"}}),
    [](const auto& info) { return std::string(info.param.name).replace(std::string(info.param.name).find('.'), 1, "_"); });

// At 44.1 kHz, 0.005 s is about 220 frames. The end of the stream, and not a filled buffer, has to
// get them played.
TEST_F(AudioStreamPlayerTest, StreamShorterThanOneBufferPlaysFromFlushing) {
    const std::string content = fileContents(fixtures.ffmpegTone("tiny.wav", 0.005, {"-c:a", "pcm_s16le"}, 44100, 1));
    const auto peer = serve(content, "audio/x-wav");
    makePlayer(peer->baseUrl() + "/tiny.wav");
    player->start();
    expectPlayedToTheEnd();
}

// Covers the pause at three points: before the start, while playing, and across a jump of the
// clock.
TEST_F(AudioStreamPlayerTest, PauseHoldsTheTrackAndStartResumesIt) {
    const std::string content = fileContents(fixtures.ffmpegTone("p.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const auto peer = serve(content, "audio/mpeg");
    makePlayer(peer->baseUrl() + "/p.mp3");
    // A pause on a player that was never started must be passed over and leave it idle, so that
    // the start() below begins as usual.
    player->pause();
    EXPECT_EQ(player->state(), Player::kStateInitialized);
    player->start();
    // A pause taken while the streamer briefly buffers does nothing: pause until it holds.
    ASSERT_TRUE(playUntil([&] {
        if (player->progress() > 1.0 && player->isPlaying()) player->pause();
        return player->isPaused();
    }));
    const double held = player->progress();
    // Two seconds pass while paused. Were progress still tied to the clock it would read about 2.0
    // s more, far outside the 0.3 s allowed below.
    clock->advanceSeconds(2.0);
    QuietLoops::settle();
    EXPECT_NEAR(player->progress(), held, 0.3);
    // start() on a paused player resumes it; there is no separate call for that.
    player->start();
    // Resumed, though the streamer may pass through buffering as the output takes the held buffers.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return player->isPlaying(); }, std::chrono::seconds(30)));
    expectPlayedToTheEnd();
}

// Dropped while its streaming thread waits for the queue to hand a buffer
// back (as the music slot is at exit), the player still ends that thread,
// and the queue's thread before it goes: no callback outlives it.
TEST_F(AudioStreamPlayerTest, APlayerDroppedWhilePlayingEndsItsThread) {
    const std::string content = fileContents(fixtures.ffmpegTone("d.mp3", 6.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const auto peer = serve(content, "audio/mpeg");
    makePlayer(peer->baseUrl() + "/d.mp3");
    player->start();
    // Brings the streaming thread to its wait for a buffer. While the clock stands the queue
    // returns none, so the player's own destruction has to wake that thread.
    ASSERT_TRUE(bothBuffersQueued());
    // The observer reads through the player pointer, which is already null while reset() destroys
    // the player. It has to be gone before a last change of state could be announced.
    NotificationCenter::defaultCenter().removeObserver(this);
    player.reset();
}

// Nothing calls pause() or start() after the first start: the player has to follow the shared
// audio session by itself, both when the interruption begins and when it ends.
TEST_F(AudioStreamPlayerTest, InterruptionPausesAndItsEndResumes) {
    const std::string content = fileContents(fixtures.ffmpegTone("i.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const auto peer = serve(content, "audio/mpeg");
    makePlayer(peer->baseUrl() + "/i.mp3");
    player->start();
    ASSERT_TRUE(playUntil([&] { return player->isPlaying(); }));
    // The clock stands, so the output takes nothing more: once both buffers
    // wait with it, the streamer cannot pass through buffering as it pauses.
    ASSERT_TRUE(bothBuffersQueued());
    AudioSession::sharedInstance().beginInterruption();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return player->isPaused(); }, std::chrono::seconds(10)));
    AudioSession::sharedInstance().endInterruption();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return player->isPlaying(); }, std::chrono::seconds(10)));
    expectPlayedToTheEnd();
}

// A track and the second to seek to. The value 10.0 stands for the very end and is judged by
// looser rules than a seek into the middle.
struct SeekCase {
    Track track;
    double to;  // of 10 s
};

// What the null outputs play from now on, its first two channels.
class HeardAudio {
public:
    // The listener belongs to the sink as a whole and captures this object, so one recorder is
    // used at a time. Frames written before its construction are not kept.
    HeardAudio() {
        NullAudioSink::setWriteListener([this](const float* samples, std::size_t frames, std::uint32_t channels) {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < frames; ++i) {
                // Samples are interleaved: in stereo, frame 3 is samples[6] and samples[7]. A mono
                // output repeats its one channel on the right, which keeps both lists the same
                // length.
                heard_.push_back(samples[i * channels]);
                heardRight_.push_back(samples[i * channels + (channels > 1 ? 1 : 0)]);
            }
        });
    }
    // Recorders are local to a test body and so die before TearDown() stops the player. Without
    // this the sink could still call into a destroyed object.
    ~HeardAudio() { NullAudioSink::setWriteListener(nullptr); }

    // Gives a position in the recording that can be handed to countedFrames() later, to leave out
    // what was heard before it.
    std::size_t framesHeard() {
        std::lock_guard lock(mutex_);
        return heard_.size();
    }

    // The indexes that the frames of countingWav heard from frame `from` on tell.
    std::vector<std::int64_t> countedFrames(std::size_t from) {
        std::lock_guard lock(mutex_);
        std::vector<std::int64_t> indexes;
        for (std::size_t i = from; i < heard_.size(); ++i) {
            // Undoes countingWav(): the float sample times 32768 is the 16-bit value again. Frame
            // 70000 has 2 on the left and 4464 on the right, and 2 << 15 | 4464 is 65536 + 4464 =
            // 70000.
            indexes.push_back(std::lround(heard_[i] * 32768.0f) << 15 | std::lround(heardRight_[i] * 32768.0f));
        }
        return indexes;
    }

    // The second of the stepped tone each run of kWindow frames sounds, by
    // the rate at which it crosses zero.
    std::vector<int> secondsHeard() {
        std::lock_guard lock(mutex_);
        std::vector<int> seconds;
        // Looks at whole windows only, so a last stretch shorter than 4096 frames is left out, and
        // a recording shorter than that gives an empty list.
        for (std::size_t start = 0; start + kWindow <= heard_.size(); start += kWindow) {
            // A cycle crosses zero twice. With 82 crossings in a window of 4096 frames, 41 cycles
            // in 0.0929 s give about 441 Hz; one crossing more or less shifts the result by about
            // 5.4 Hz.
            const double frequency = crossings(start) / 2.0 / (kWindow / kToneSampleRate);
            // Takes the pitch to rise by the same step with each second, so the distance from
            // second 0's pitch divided by one step is the second. A window that straddles two
            // seconds gives a value in between, which is why the caller looks for two equal
            // neighbours.
            seconds.push_back(static_cast<int>(std::lround((frequency - AudioFixtures::steppedToneFrequency(0)) /
                                                           (AudioFixtures::steppedToneFrequency(1) -
                                                            AudioFixtures::steppedToneFrequency(0)))));
        }
        return seconds;
    }

private:
    // About 93 ms at 44.1 kHz, which gives some ten windows for each second of the tone.
    static constexpr std::size_t kWindow = 4096;

    // Guards both recordings, which the sink's listener extends while the test may be reading
    // them.
    std::mutex mutex_;
    std::vector<float> heard_;
    std::vector<float> heardRight_;

    // Counts changes of sign in one window. The caller holds the mutex and has made sure that
    // kWindow frames exist from the starting index on.
    int crossings(std::size_t start) const {
        int count = 0;
        bool positive = heard_[start] > 0;
        for (std::size_t i = start; i < start + kWindow; ++i) {
            // The sign flips only once the signal passes 0.05 on the other side, so jitter around
            // zero is not counted. The samples 0.3, 0.01, -0.02, 0.02, -0.2 make one crossing, at
            // the last.
            if (positive ? heard_[i] < -0.05f : heard_[i] > 0.05f) {
                positive = !positive;
                ++count;
            }
        }
        return count;
    }
};

std::ostream& operator<<(std::ostream& out, const SeekCase& row) { return out << row.track.name << " to " << row.to; }

class SeekTo : public AudioStreamPlayerTest, public ::testing::WithParamInterface<SeekCase> {};

// Judges a seek three ways: by the byte range asked of the server, by the progress reported, and
// by the pitch heard, which tells the second of the track that really sounds.
TEST_P(SeekTo, AsksForTheRangeAndProgressGoesOnFromThere) {
    const SeekCase& row = GetParam();
    // The pitch changes with each second of this tone, so the audio itself shows where in the
    // track it was taken from.
    const std::string content = fileContents(fixtures.ffmpegSteppedTone(row.track.name, 10.0, row.track.arguments));
    const auto peer = serve(content, row.track.type);
    makePlayer(peer->baseUrl() + "/" + row.track.name);
    player->start();
    // Past the first 50 packets, so that the duration is known.
    ASSERT_TRUE(playUntil([&] { return player->isPlaying() && player->progress() > 2.0; }));
    // Recording begins just before the seek, so the two seconds already written do not enter the
    // list of seconds heard.
    HeardAudio heard;
    player->seekToTime(row.to);
    // The second request is the one the seek makes. The end is accepted as well as playing,
    // because after a seek to the end so little is left that playing may pass unseen.
    ASSERT_TRUE(playUntil([&] { return peer->recorder().requests().size() == 2 && (player->isPlaying() || finished()); }));
    const std::string range = peer->recorder().requests().back().header("Range");
    EXPECT_EQ(range.substr(0, 6), "bytes=");
    // stol() stops at the dash, so of a header such as bytes=104000-159999 it reads 104000.
    const long first = std::stol(range.substr(6));
    // The end of a byte range is inclusive, so the last byte of the file is its size less one.
    EXPECT_EQ(range.substr(range.find('-') + 1), std::to_string(content.size() - 1));
    if (row.to < 9) {
        // The offset should lie as far into the file as the target lies into the ten seconds, give
        // or take 5% of the file. At 128 kb/s the file is about 160000 bytes, so a seek to 6.5 s
        // should ask from about 104000, within 8000.
        EXPECT_NEAR(static_cast<double>(first), content.size() * row.to / 10, content.size() * 0.05);
        EXPECT_GE(player->progress(), row.to - 0.3);
    } else {
        // Even a seek to the very end must ask from a byte inside the file: a range that starts at
        // the file's size cannot be satisfied.
        EXPECT_LT(static_cast<std::size_t>(first), content.size());
    }
    expectPlayedToTheEnd();
    // The held-back tail may end between two readings of the clock.
    if (row.to < 9) {
        EXPECT_NEAR(player->progress(), 10.0, 0.3);
        // What was decoded before the seek may still play first, and the
        // first frames after a seek into a stream may be noise; the first
        // steady pitch from then on is the target second's.
        const int target = static_cast<int>(row.to);
        const std::vector<int> seconds = heard.secondsHeard();
        // With target 6, the list 2, 2, 4, 6, 6 skips the pair of twos as audio from before the
        // seek and the 4 as a mixed window, and stops at the first 6. A seek that landed too late
        // would stop at a 7 and fail the comparison below.
        const auto steady = std::adjacent_find(seconds.begin(), seconds.end(),
                                               [&](int one, int next) { return one >= target && one == next; });
        ASSERT_NE(steady, seconds.end()) << ::testing::PrintToString(seconds);
        EXPECT_EQ(*steady, target) << ::testing::PrintToString(seconds);
    }
}

// The test's name is the file name up to its dot and the whole seconds of the target, such as
// cbr_6 or end_10. Names must stay unique within the suite, so two targets within one second need
// different file names.
INSTANTIATE_TEST_SUITE_P(
    Tracks, SeekTo,
    ::testing::Values(SeekCase{{"cbr.mp3", "audio/mpeg", {"-c:a", "libmp3lame", "-b:a", "128k"}}, 6.5},
                      SeekCase{{"vbr.mp3", "audio/mpeg", {"-c:a", "libmp3lame", "-q:a", "4"}}, 6.5},
                      SeekCase{{"tone.aac", "audio/aac", {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}}, 6.5},
                      SeekCase{{"end.mp3", "audio/mpeg", {"-c:a", "libmp3lame", "-b:a", "128k"}}, 10.0}),
    [](const auto& info) {
        return std::string(info.param.track.name).substr(0, std::string(info.param.track.name).find('.')) + "_" +
               std::to_string(static_cast<int>(info.param.to));
    });

// The size of the header that countingWav() writes: 12 bytes of RIFF header, 24 for the fmt chunk
// and 8 to open the data chunk.
constexpr std::int64_t kWavHeaderBytes = 44;
// Two channels of two bytes each.
constexpr std::int64_t kCountingWavFrameBytes = 4;

// A 44.1 kHz stereo 16-bit WAV whose every frame tells its own index: the
// left channel holds the bits above the fifteen low ones the right holds.
std::string countingWav(std::uint32_t frames) {
    std::string bytes;
    // Appends the low bytes of the value, least significant first, as WAV wants them: put(44100,
    // 4) writes 44 AC 00 00 in hexadecimal.
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    // Fits 32 bits for fewer than 2^30 frames. The ten seconds used here are 441000 frames, or
    // 1764000 bytes.
    const std::uint32_t dataBytes = frames * kCountingWavFrameBytes;
    bytes += "RIFF";
    // The RIFF size leaves out the eight bytes of the tag and of the size field itself.
    put(static_cast<std::uint32_t>(kWavHeaderBytes) - 8 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // integer PCM
    put(2, 2);
    put(static_cast<std::uint32_t>(kToneSampleRate), 4);
    // Bytes per second, 44100 * 4 = 176400, followed by the bytes per frame and the bits per
    // sample.
    put(static_cast<std::uint32_t>(kToneSampleRate) * kCountingWavFrameBytes, 4);
    put(kCountingWavFrameBytes, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        // Keeping fifteen bits on the right leaves the sign bit clear, so countedFrames() can join
        // the halves without handling negative samples. The left reaches just 13 in 441000 frames.
        put(frame >> 15, 2);
        put(frame & 0x7FFF, 2);
    }
    return bytes;
}

struct CleanSeekCase {
    const char* name;
    bool paused;          // the seek comes to a paused player, both its buffers with the queue
    bool rangesIgnored;   // the server answers a range with the whole file
};

std::ostream& operator<<(std::ostream& out, const CleanSeekCase& row) { return out << row.name; }

class CleanSeek : public AudioStreamPlayerTest, public ::testing::WithParamInterface<CleanSeekCase> {};

// Whatever a seek finds in the buffer being filled or waiting in the queue
// is audio from before it: from the request for the new range on, the first
// frame heard is the one the range starts with, and the rest follow it.
TEST_P(CleanSeek, NothingFromBeforeASeekPlaysAfterIt) {
    const CleanSeekCase& row = GetParam();
    const std::string content = countingWav(10 * static_cast<std::uint32_t>(kToneSampleRate));
    HeardAudio heard;
    // Written by the peer's handler and read by the test body, hence atomic. It and the recorder
    // are declared before the peer, which captures both by reference and so is destroyed first.
    std::atomic<std::size_t> heardBeforeTheRange{0};
    const auto peer = std::make_unique<ScriptedHttpPeer>([&](const RecordedRequest& request) {
        const ScriptedReply::Headers fields = {{"Content-Type", "audio/x-wav"}};
        if (!request.hasHeader("Range")) return ScriptedReply::withLength(200, content, fields);
        // The streamer stops its queue before it asks for the range.
        heardBeforeTheRange = heard.framesHeard();
        // A server may answer a range with status 200 and the whole file. The streamer then has to
        // drop the bytes before its range itself, as the first frame heard is held to the same
        // value in either case.
        return row.rangesIgnored ? ScriptedReply::withLength(200, content, fields)
                                 : ScriptedReply::forRange(request.header("Range"), content, fields);
    });
    makePlayer(peer->baseUrl() + "/count.wav");
    player->start();
    ASSERT_TRUE(playUntil([&] { return player->isPlaying() && player->progress() > 1.0; }));
    if (row.paused) {
        // Leaves audio from before the seek waiting in the queue, which resuming could play by
        // mistake if the seek did not discard it.
        ASSERT_TRUE(bothBuffersQueued());
        player->pause();
        ASSERT_TRUE(player->isPaused());
    }
    player->seekToTime(6.5);
    // Waits for the second request with the clock standing, before playback is moved on to the new
    // position.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return peer->recorder().requests().size() == 2; },
                                         std::chrono::seconds(30)));
    // Half a second beyond the target, so that a good stretch of the new range is heard and can be
    // checked for gaps.
    ASSERT_TRUE(playUntil([&] { return player->isPlaying() && player->progress() > 7.0; }));
    // Stopped before the recording is read, so that the end of the checked stretch does not depend
    // on how far the output gets meanwhile.
    player->stop();
    const std::string range = peer->recorder().requests().back().header("Range");
    // Turns the byte offset asked for into a frame index: a range from byte 1146644 starts at
    // frame (1146644 - 44) / 4 = 286650, which is 6.5 s.
    const std::int64_t firstFrame = (std::stoll(range.substr(6)) - kWavHeaderBytes) / kCountingWavFrameBytes;
    const std::vector<std::int64_t> frames = heard.countedFrames(heardBeforeTheRange);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), firstFrame);
    // Finds the first neighbours that are not consecutive, which catches a skipped, a repeated or
    // an old frame anywhere after the seek. The failure names both frames.
    const auto gap = std::adjacent_find(frames.begin(), frames.end(),
                                        [](std::int64_t one, std::int64_t next) { return next != one + 1; });
    if (gap != frames.end()) ADD_FAILURE() << "frame " << *gap << " then " << *std::next(gap);
}

INSTANTIATE_TEST_SUITE_P(Players, CleanSeek,
                         ::testing::Values(CleanSeekCase{"Playing", false, false}, CleanSeekCase{"Paused", true, false},
                                           CleanSeekCase{"RangeIgnored", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three bytes sent hold no audio frame, so the player has no bit rate to turn a time into a
// byte offset with. The seek must be dropped without a second request.
TEST_F(AudioStreamPlayerTest, SeekBeforeTheBitRateIsKnownAsksForNothing) {
    const auto peer = std::make_unique<ScriptedHttpPeer>([](const RecordedRequest&) {
        // A length past what is sent, so that the stream waits instead of ending.
        return ScriptedReply()
            .send("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: 100000\r\n\r\nID3")
            .stall();
    });
    makePlayer(peer->baseUrl() + "/held.mp3");
    player->start();
    // The player waits for data from before its request reaches the peer.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return player->state() == Player::kStateWaitingForData && peer->recorder().requests().size() == 1; },
        std::chrono::seconds(10)));
    player->seekToTime(3.0);
    // The request flag going down shows that the streamer has dealt with the seek. Checking the
    // request count before that could pass too early.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !player->isSeekRequested(); }, std::chrono::seconds(10)));
    EXPECT_EQ(player->seekTime(), 0.0) << "the seek was passed over";
    EXPECT_EQ(peer->recorder().requests().size(), 1u);
    // The peer still holds the connection open here, so stop() also has to end a streamer that is
    // waiting for bytes.
    player->stop();
    EXPECT_TRUE(player->isIdle());
    peer->stop();
}

TEST_F(AudioStreamPlayerTest, DroppedConnectionEndsInErrorAndTheNextStreamerPlays) {
    const std::string path = fixtures.ffmpegTone("d.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    const std::string content = fileContents(path);
    // Counts the requests: the first reply breaks off half way, later ones are whole, so the same
    // address fails once and then plays.
    int served = 0;
    const auto peer = std::make_unique<ScriptedHttpPeer>([&](const RecordedRequest&) {
        auto reply = ScriptedReply::withLength(200, content, {{"Content-Type", "audio/mpeg"}});
        return served++ == 0 ? reply.dropAfter(content.size() / 2) : reply;
    });
    makePlayer(peer->baseUrl() + "/d.mp3");
    player->start();
    ASSERT_TRUE(playUntil([&] { return finished(); }));
    // Audio was received and played, yet a broken connection still ends with code 7 and its text.
    EXPECT_EQ(player->errorCode(), 7);
    EXPECT_EQ(Player::stringForErrorCode(player->errorCode()), "No audio data found.");
    // The old player's observers go and its states are cleared, so that the checks at the end see
    // the second player alone.
    NotificationCenter::defaultCenter().removeObserver(this);
    states.clear();
    makePlayer(peer->baseUrl() + "/d.mp3");
    const std::uint64_t framesBefore = NullAudioSink::framesWrittenInProcess();
    player->start();
    expectPlayedToTheEnd();
    EXPECT_EQ(NullAudioSink::framesWrittenInProcess() - framesBefore, ReferenceDecode::frameCount(path));
}

// Threads of this process named "InternalThread".
int streamingThreads() {
    // Counts by the names that Linux keeps in /proc for each thread. Those are cut to 15
    // characters, which the 14 of this name fit.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread that ends between the listing and the reading leaves nothing to read, and is
        // rightly not counted.
        if (std::getline(comm, name) && name == "InternalThread") ++count;
    }
    return count;
}

// The MP3 cut inside its fifth frame: four whole frames fill one buffer and
// part of the next, so the streamer enqueues once and, once the queue has
// taken that buffer, stays buffering instead of passing through it.
std::string firstFourFrames(const std::string& content) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    // Becomes the offset of the first audio frame once a leading ID3v2 tag, if there is one, has
    // been stepped over.
    std::size_t offset = 0;
    if (content.compare(0, 3, "ID3") == 0) {
        // The tag header is ten bytes and its size field holds seven bits in each of four bytes.
        // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio begins at byte 267.
        offset = 10 + (std::size_t(bytes[6] & 0x7F) << 21 | std::size_t(bytes[7] & 0x7F) << 14 |
                       std::size_t(bytes[8] & 0x7F) << 7 | std::size_t(bytes[9] & 0x7F));
    }
    for (int frame = 0; frame < 4; ++frame) {
        const auto header = velora::platform::media::MpegAudioHeader::parse(bytes + offset);
        // Without a valid header where a frame should begin the result is empty, and the peer then
        // sends its headers with no audio.
        if (!header) return {};
        offset += header->frameLength;
    }
    // The 100 extra bytes are a part of the fifth frame: at 128 kb/s and 44.1 kHz a frame is 417
    // or 418 bytes. The parser therefore sees a packet begin but never end.
    return content.substr(0, offset + 100);
}

// What those four frames play: the first is the encoder's Info frame, without audio.
constexpr std::uint64_t kFramesHeardOfFirstFour = 3 * kFramesPerMp3Packet;

// Where the streamer is when stop() is called, and how the peer gets it there.
enum class StopPoint { Idle, Starting, WaitingForData, WaitingForQueueToStart, Buffering, BothBuffersQueued, Playing, Paused };

struct StopCase {
    const char* name;
    StopPoint point;
    int state;  // the state stop() finds; -1 when it moves on by itself
};

std::ostream& operator<<(std::ostream& out, const StopCase& row) { return out << row.name; }

class StopInState : public AudioStreamPlayerTest, public ::testing::WithParamInterface<StopCase> {};

// Brings the streamer to a chosen point and calls stop() there. Whatever it was waiting for,
// stop() must return with the player idle, without an error, and with its thread ending soon
// after.
TEST_P(StopInState, StopReturnsWithTheStreamerIdleAndItsThreadEnded) {
    const std::string content = fileContents(fixtures.ffmpegTone("x.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const StopPoint point = GetParam().point;
    // States the full length although some replies send less, so the player keeps waiting for the
    // rest instead of seeing an end of stream.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                             std::to_string(content.size()) + "\r\n\r\n";
    const auto peer = std::make_unique<ScriptedHttpPeer>([&](const RecordedRequest&) {
        if (point == StopPoint::WaitingForData) return ScriptedReply().send(head).stall();
        if (point == StopPoint::Buffering) return ScriptedReply().send(head + firstFourFrames(content)).stall();
        return ScriptedReply::withLength(200, content, {{"Content-Type", "audio/mpeg"}});
    });
    makePlayer(peer->baseUrl() + "/x.mp3");
    // The queue plays but does not say so: the streamer stays waiting for it to start.
    if (point == StopPoint::WaitingForQueueToStart) AudioQueue::holdStartReports(true);
    // The idle case stops a player that was never started, which must do no harm.
    if (point != StopPoint::Idle) player->start();
    // Waits with the clock standing, for states the streamer reaches without any audio having to
    // be played.
    const auto reach = [&](int state) {
        return RunLoop::main().runUntil([&] { return player->state() == state; }, std::chrono::seconds(30));
    };
    switch (point) {
    case StopPoint::WaitingForData: ASSERT_TRUE(reach(Player::kStateWaitingForData)); break;
    case StopPoint::WaitingForQueueToStart: ASSERT_TRUE(reach(Player::kStateWaitingForQueueToStart)); break;
    // Needs a moving clock: the streamer starts to buffer only after the queue has played out the
    // one buffer it was given.
    case StopPoint::Buffering: ASSERT_TRUE(playUntil([&] { return player->state() == Player::kStateBuffering; })); break;
    // Once playing, the clock stands: the output takes nothing more, and the
    // streamer settles playing with both buffers queued instead of passing
    // through buffering while the output takes them.
    case StopPoint::BothBuffersQueued: ASSERT_TRUE(reach(Player::kStatePlaying) && bothBuffersQueued()); break;
    case StopPoint::Playing:
        ASSERT_TRUE(playUntil([&] { return player->isPlaying() && player->progress() > 0.5; }) && bothBuffersQueued());
        break;
    // The streamer may leave playing for buffering between the check and the
    // pause, and a pause there does nothing: pause again until it holds.
    case StopPoint::Paused:
        ASSERT_TRUE(playUntil([&] {
            if (player->isPlaying()) player->pause();
            return player->state() == Player::kStatePaused;
        }));
        break;
    // Idle and starting need no wait; for starting, stop() races with the thread that start() has
    // just set going.
    default: break;
    }
    if (GetParam().state >= 0) {
        EXPECT_EQ(player->state(), GetParam().state);
    }
    player->stop();
    EXPECT_TRUE(player->isIdle());
    EXPECT_EQ(player->errorCode(), 0);
    // Polled because the thread may need a moment to leave after stop() has returned.
    EXPECT_TRUE(RunLoop::main().runUntil([] { return streamingThreads() == 0; }, std::chrono::seconds(30)));
    peer->stop();
}

INSTANTIATE_TEST_SUITE_P(
    States, StopInState,
    ::testing::Values(StopCase{"Idle", StopPoint::Idle, 0}, StopCase{"Starting", StopPoint::Starting, -1},
                      StopCase{"WaitingForData", StopPoint::WaitingForData, 2},
                      StopCase{"WaitingForQueueToStart", StopPoint::WaitingForQueueToStart, 4},
                      StopCase{"Buffering", StopPoint::Buffering, 6},
                      StopCase{"BothBuffersQueued", StopPoint::BothBuffersQueued, 5},
                      StopCase{"Playing", StopPoint::Playing, 5}, StopCase{"Paused", StopPoint::Paused, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// The queue's callbacks reach the player by a plain pointer. Here the stream
// breaks off while the player buffers: the player stops its queue at once and
// announces the error, and the queue's report of that stop is caught on its
// way before the player's thread disposes of the queue. The player must not
// go before that report has reached it.
TEST_F(AudioStreamPlayerTest, AQueueReportOnItsWayReachesThePlayerBeforeItGoes) {
    const std::string content = fileContents(fixtures.ffmpegTone("w.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                             std::to_string(content.size()) + "\r\n\r\n";
    // The handler sends four frames, waits to be released, and then breaks the connection. The
    // test thereby decides when the error happens.
    const auto peer = std::make_unique<ScriptedHttpPeer>(
        [&](const RecordedRequest&) { return ScriptedReply().send(head + firstFourFrames(content)).stall().cutOff(); });
    makePlayer(peer->baseUrl() + "/w.mp3");
    // Runs while the error is being announced and does not return until the queue's report of its
    // stop has been caught, or 30 s have passed. This fixes the order that the test depends on.
    NotificationCenter::defaultCenter().addObserver(this, Player::kPresentAlertNotification, player.get(),
                                                    [](const auto&) {
                                                        AudioQueue::awaitHeldCallbacks(1, std::chrono::seconds(30));
                                                    });
    player->start();
    ASSERT_TRUE(playUntil([&] { return player->state() == Player::kStateBuffering; }));
    // Held only from here on, when the reports of the queue's start and of its returned buffer are
    // no longer outstanding, so the one callback counted below is the report of the stop.
    AudioQueue::holdCallbacks(true);
    peer->releaseStall();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return player->isIdle() && AudioQueue::heldCallbacks() == 1; },
                                         std::chrono::seconds(30)));
    EXPECT_EQ(player->errorCode(), 7);
    NotificationCenter::defaultCenter().removeObserver(this);
    // Callbacks are still being held, so the player's destruction must itself see to it that the
    // caught report is delivered before it returns. The count of 0 below shows that.
    player.reset();
    EXPECT_EQ(AudioQueue::heldCallbacks(), 0) << "the player went while its queue's report was on its way";
    AudioQueue::holdCallbacks(false);
    // Makes sure that no callback is still held before the peer stops and the fixture is taken
    // down.
    EXPECT_TRUE(AudioQueue::awaitHeldCallbacks(0, std::chrono::seconds(30)));
    peer->stop();
}

// Where the player is when the peer closes a stream of no stated length: with
// its queue paused for want of data, with the queue's start not yet
// reported, or paused by the user once the queue had taken every buffer but
// before the streaming thread found it dry. Each time the end finds the last
// packet in the buffer being filled, whose enqueueing plays the queue on to
// its deferred stop; the paused player stays paused until the user resumes.
enum class EndPoint { AfterTheQueueRanDry, BeforeTheQueueReportedItsStart, WhileThePlayerIsPaused };

// The suite below also takes its test names from this text through PrintToString, so the strings
// must be valid and distinct test names.
std::ostream& operator<<(std::ostream& out, EndPoint point) {
    switch (point) {
    case EndPoint::AfterTheQueueRanDry: return out << "AfterTheQueueRanDry";
    case EndPoint::BeforeTheQueueReportedItsStart: return out << "BeforeTheQueueReportedItsStart";
    case EndPoint::WhileThePlayerIsPaused: return out << "WhileThePlayerIsPaused";
    }
    // Reached for a value outside the three points, so that the function returns a stream on every
    // path.
    return out;
}

class StreamEndsWhile : public AudioStreamPlayerTest, public ::testing::WithParamInterface<EndPoint> {
protected:
    // Pauses while the queue's return of the only buffer it took waits, so
    // that the streaming thread cannot find the queue dry first.
    void pauseWithEveryBufferTaken() {
        // The clock has not been moved, and the one held callback is the queue's return of its
        // single buffer. The streaming thread still counts that buffer as in use and stays
        // playing.
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] { return player->isPlaying() && AudioQueue::heldCallbacks() == 1; }, std::chrono::seconds(30)));
        player->pause();
        ASSERT_TRUE(player->isPaused());
        // Let go only after the pause has taken hold; earlier, the thread would go over to
        // buffering, where a pause does nothing.
        AudioQueue::holdBufferReturns(false);
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] { return AudioQueue::heldCallbacks() == 0 && player->bufferFillPercentage() == 0; },
            std::chrono::seconds(30)));
    }
};

TEST_P(StreamEndsWhile, ThePlayerPlaysOutWhatItHadAndStops) {
    const std::string content = fileContents(fixtures.ffmpegTone("e.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    // No Content-Length is given, so the closing of the connection is the one sign that the stream
    // has ended.
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + firstFourFrames(content);
    const EndPoint point = GetParam();
    const auto peer = std::make_unique<ScriptedHttpPeer>([&](const RecordedRequest&) {
        // Here the end may come at once, as the queue's missing start report is what holds the
        // player back. The other points need the stream kept open until the player has reached
        // them.
        if (point == EndPoint::BeforeTheQueueReportedItsStart) return ScriptedReply().send(reply).close();
        return ScriptedReply().send(reply).stall().close();
    });
    makePlayer(peer->baseUrl() + "/e.mp3");
    if (point == EndPoint::BeforeTheQueueReportedItsStart) AudioQueue::holdStartReports(true);
    if (point == EndPoint::WhileThePlayerIsPaused) AudioQueue::holdBufferReturns(true);
    const std::uint64_t framesBefore = NullAudioSink::framesWrittenInProcess();
    player->start();
    switch (point) {
    case EndPoint::AfterTheQueueRanDry:
        ASSERT_TRUE(playUntil([&] { return player->state() == Player::kStateBuffering; }));
        peer->releaseStall();
        break;
    case EndPoint::BeforeTheQueueReportedItsStart:
        // The player gets as far as stopping while the queue's start is still unreported. The late
        // report that follows must not throw it off its way to the end.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return player->state() == Player::kStateStopping; },
                                             std::chrono::seconds(30)));
        AudioQueue::holdStartReports(false);
        break;
    case EndPoint::WhileThePlayerIsPaused:
        // A fatal assertion in the helper leaves just the helper, so the macro is what ends the
        // test when the pause was not reached.
        ASSERT_NO_FATAL_FAILURE(pauseWithEveryBufferTaken());
        peer->releaseStall();
        // The end of the stream is noted in the stop reason while the state stays paused, so this
        // wait looks at the reason and the next line at the state.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return player->stopReason() == Player::kStopEndOfStream; },
                                             std::chrono::seconds(30)));
        ASSERT_EQ(player->state(), Player::kStatePaused) << "the play button must still resume";
        player->start();
        break;
    }
    expectPlayedToTheEnd();
    // Three audible frames of 1152 make 3456. Neither the Info frame nor the cut fifth frame may
    // add to that, and the last buffer may not be lost.
    EXPECT_EQ(NullAudioSink::framesWrittenInProcess() - framesBefore, kFramesHeardOfFirstFour);
    peer->stop();
}

INSTANTIATE_TEST_SUITE_P(Points, StreamEndsWhile,
                         ::testing::Values(EndPoint::AfterTheQueueRanDry, EndPoint::BeforeTheQueueReportedItsStart,
                                           EndPoint::WhileThePlayerIsPaused),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// The download stops after a third of the file and goes on when released. Playing dry in between
// must cost no frame and repeat none.
TEST_F(AudioStreamPlayerTest, HeldDownloadBuffersAndPlaysEveryFrameOnRelease) {
    const std::string path = fixtures.ffmpegTone("held.mp3", 6.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    const std::string content = fileContents(path);
    TestServer server;
    server.start();
    CloudService cloud(server);
    const std::string id =
        cloud.store()
            .addContent(cloud.store().topCatalogID(), "held.mp3", velora::platform::Bytes(content.begin(), content.end()))
            .value.contentID;
    cloud.holdDownloadsAfter(static_cast<std::int64_t>(content.size() / 3));
    makePlayer(server.baseUrl() + CloudService::kRedirectPrefix + id);
    const std::uint64_t framesBefore = NullAudioSink::framesWrittenInProcess();
    player->start();
    // Advances the clock until the delivered third has been played and the streamer waits for
    // more.
    ASSERT_TRUE(playUntil([&] { return player->state() == Player::kStateBuffering; }));
    cloud.releaseDownloads();
    expectPlayedToTheEnd();
    EXPECT_EQ(NullAudioSink::framesWrittenInProcess() - framesBefore, ReferenceDecode::frameCount(path));
    // The player is dropped while its server still runs, so that no connection of its own is open
    // when the server stops.
    player.reset();
    server.stop();
}

// A station's track: without an ID3 tag or an Info frame, so that two loops
// back to back are twice its frames.
const std::vector<std::string> kStationTrack = {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                                                "-id3v2_version", "0"};

// One station layout: how it answers, how its metadata is spaced, and whether titles can be
// expected from it.
struct IcyCase {
    const char* name;
    IcyStation::Mode mode;
    // Audio bytes between two metadata blocks; 0 in the rows without a usable interval, some of
    // which send a malformed header line of their own instead.
    std::size_t metaint;
    std::vector<std::string> extraHeaderLines;
    // In the ICY protocol a block's length byte counts units of 16 bytes, so 255 is the largest
    // block, 255 * 16 = 4080 bytes.
    std::size_t titleUnits;
    bool splitBlankLine;
    // False also covers intervals that cannot be used: the stream must then play as plain audio,
    // without titles.
    bool titlesExpected;
};

std::ostream& operator<<(std::ostream& out, const IcyCase& row) { return out << row.name; }

class IcyStream : public AudioStreamPlayerTest, public ::testing::WithParamInterface<IcyCase> {};

// Metadata sits between the audio bytes, so the two checks support each other: a title block taken
// for audio disturbs the frame count, and audio taken for metadata disturbs the titles.
TEST_P(IcyStream, AnnouncesTitlesInOrderAndPlaysOnlyTheAudio) {
    const IcyCase& row = GetParam();
    const std::string path = fixtures.ffmpegTone("r.mp3", 2.0, kStationTrack);
    IcyStation::Options options;
    options.track = fileContents(path);
    options.mode = row.mode;
    options.metaint = row.metaint;
    options.extraHeaderLines = row.extraHeaderLines;
    options.titleUnits = row.titleUnits;
    options.loops = 2;
    // Cuts the header one byte before its end, in the middle of the blank line that closes it. The
    // parser has to remember across two reads what it has seen of the line ends.
    if (row.splitBlankLine) options.splitHeaderAt = IcyStation::headerBlock(options).size() - 1;
    IcyStation station(options);
    makePlayer(station.url());
    velora::platform::DictRef firstTitle;
    NotificationCenter::defaultCenter().addObserver(this, Player::kUpdateMetadataNotification, player.get(),
                                                    [&](const auto& note) {
                                                        // Keeps the first notification's own dictionary
                                                        // rather than a copy of its text. If the player
                                                        // reused that object for the next block, the
                                                        // comparison at the end would find the second title
                                                        // in it.
                                                        std::lock_guard lock(titlesMutex);
                                                        if (!firstTitle) firstTitle = note.userInfo;
                                                    });
    const std::uint64_t framesBefore = NullAudioSink::framesWrittenInProcess();
    player->start();
    expectPlayedToTheEnd();
    // The track is sent twice back to back, so exactly twice its frames must be heard.
    EXPECT_EQ(NullAudioSink::framesWrittenInProcess() - framesBefore, 2 * ReferenceDecode::frameCount(path));
    std::lock_guard lock(titlesMutex);
    std::vector<std::string> named;
    for (const auto& title : titles) {
        // Keeps the part up to and including the first semicolon, which leaves out further fields
        // and padding. A text without a semicolon would become empty, since find() + 1 is then 0.
        if (title.find("StreamTitle") != std::string::npos) named.push_back(title.substr(0, title.find(';') + 1));
    }
    if (row.titlesExpected) {
        EXPECT_EQ(named, (std::vector<std::string>{IcyStation::streamTitle("Loop", 1), IcyStation::streamTitle("Loop", 2)}));
        ASSERT_NE(firstTitle, nullptr);
        // A result of 0 means that the text begins with the title, whatever follows it in the
        // block.
        EXPECT_EQ(firstTitle->get("metadata").stringValue().find(IcyStation::streamTitle("Loop", 1)), 0u)
            << "a title stays as it came after the next block";
    } else {
        EXPECT_TRUE(named.empty());
    }
    const auto request = station.recorder().requests().front();
    EXPECT_EQ(request.header("icy-metadata"), "1");
    EXPECT_FALSE(request.hasHeader("Range"));
}

// With an interval of 500 bytes, two loops of 2 s at 128 kb/s, about 64000 bytes, pass some 128
// blocks for two titles. The huge interval is 2^40, more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Stations, IcyStream,
    ::testing::Values(IcyCase{"IcyStatusLine", IcyStation::Mode::IcyStatusLine, 8192, {}, 0, false, true},
                      IcyCase{"HttpHeader", IcyStation::Mode::HttpHeader, 8192, {}, 0, false, true},
                      IcyCase{"Nanocaster", IcyStation::Mode::Nanocaster, 8192, {}, 0, false, false},
                      IcyCase{"BlankLineSplitAcrossReads", IcyStation::Mode::IcyStatusLine, 8192, {}, 0, true, true},
                      IcyCase{"ManyEmptyBlocks", IcyStation::Mode::IcyStatusLine, 500, {}, 0, false, true},
                      IcyCase{"LargestBlockSpansReads", IcyStation::Mode::IcyStatusLine, 8192, {}, 255, false, true},
                      IcyCase{"NoMetaint", IcyStation::Mode::IcyStatusLine, 0, {}, 0, false, false},
                      IcyCase{"NegativeMetaint", IcyStation::Mode::IcyStatusLine, 0, {"icy-metaint: -5"}, 0, false, false},
                      IcyCase{"TextMetaint", IcyStation::Mode::HttpHeader, 0, {"icy-metaint: abc"}, 0, false, false},
                      IcyCase{"HugeMetaint", IcyStation::Mode::IcyStatusLine, 0, {"icy-metaint: 1099511627776"}, 0,
                              false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative length, a text and a number beyond 64 bits must each be read as no stated length,
// leaving the file length at 0. With no track set, the player then ends with code 7.
TEST_F(AudioStreamPlayerTest, StationHeadersWithABadLengthAndNoAudioEndInNoAudioFound) {
    for (const char* length : {"-5", "abc", "99999999999999999999"}) {
        IcyStation::Options options;
        options.mode = IcyStation::Mode::HttpHeader;
        options.metaint = 0;
        options.extraHeaderLines = {std::string("Content-Length: ") + length};
        IcyStation station(options);
        // The previous round's player is about to be replaced, so its observers and states go
        // first.
        NotificationCenter::defaultCenter().removeObserver(this);
        states.clear();
        makePlayer(station.url());
        player->start();
        ASSERT_TRUE(playUntil([&] { return finished(); })) << length;
        EXPECT_EQ(player->errorCode(), 7) << length;
        EXPECT_EQ(player->fileLength(), 0) << length;
    }
}

TEST_F(AudioStreamPlayerTest, HostileRepliesEndIdleWithNoAudioFound) {
    // A fixed seed makes the noise the same in each run, so a failure can be repeated.
    std::mt19937 random(29);
    std::string noise(64 * 1024, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    // An ID3v2 tag whose size (synchsafe) says 200 MB, then a little audio-looking noise.
    std::string bigTag = std::string("ID3\x03\x00\x00", 6) + std::string("\x5f\x5e\x10\x00", 4) + noise;
    // Covers an empty body, noise, a tag claiming far more than follows it, a web page, a header
    // that never ends and a negative length. Each must lead to the idle state with code 7, not to
    // a hang.
    const std::vector<ScriptedReply> replies = {
        ScriptedReply::withLength(200, "", {{"Content-Type", "audio/mpeg"}}),
        ScriptedReply::withLength(200, noise, {{"Content-Type", "audio/mpeg"}}),
        ScriptedReply::withLength(200, bigTag, {{"Content-Type", "audio/mpeg"}}),
        ScriptedReply::withLength(200, "<html><body>Not here</body></html>", {{"Content-Type", "text/html"}}),
        ScriptedReply().send("ICY 200 OK\r\nicy-name: " + std::string(20000, 'x')).close(),
        ScriptedReply().send("HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n").close(),
    };
    for (const ScriptedReply& reply : replies) {
        const auto peer = std::make_unique<ScriptedHttpPeer>([&](const RecordedRequest&) { return reply; });
        NotificationCenter::defaultCenter().removeObserver(this);
        states.clear();
        makePlayer(peer->baseUrl() + "/bad");
        player->start();
        ASSERT_TRUE(playUntil([&] { return finished(); }));
        EXPECT_EQ(player->errorCode(), 7);
    }
    // Looks at the player of the last reply, whose stated length is negative.
    EXPECT_EQ(player->fileLength(), 0);
}

// The 200 bytes cut off are less than one frame of 417 or 418 bytes, so only the last frame is
// incomplete and the output is exactly one packet short.
TEST_F(AudioStreamPlayerTest, FileCutMidFramePlaysToItsLastWholeFrame) {
    const std::string path = fixtures.ffmpegTone("cut.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    const std::string content = fileContents(path);
    const auto peer = serve(content.substr(0, content.size() - 200), "audio/mpeg");
    makePlayer(peer->baseUrl() + "/cut.mp3");
    const std::uint64_t framesBefore = NullAudioSink::framesWrittenInProcess();
    player->start();
    expectPlayedToTheEnd();
    EXPECT_EQ(NullAudioSink::framesWrittenInProcess() - framesBefore,
              ReferenceDecode::frameCount(path) - kFramesPerMp3Packet);
}

// A failure to inject and the error code the player must then report.
struct FaultCase {
    const char* name;
    // Sets the faults through MediaFaults, which TearDown() resets, so they do not reach the next
    // test.
    std::function<void()> script;
    // True where the fault concerns stopping: the script then runs once the player plays, and the
    // test calls stop() itself.
    bool stopWhilePlaying;
    int code;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& row) { return out << row.name; }

class ScriptedFault : public AudioStreamPlayerTest, public ::testing::WithParamInterface<FaultCase> {};

// Checks that a refused media call leaves the player idle and not stuck, with the code of the
// error that came first.
TEST_P(ScriptedFault, EndsIdleWithTheFirstErrorsCode) {
    const std::string content = fileContents(fixtures.ffmpegTone("f.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const auto peer = serve(content, "audio/mpeg");
    makePlayer(peer->baseUrl() + "/f.mp3");
    if (!GetParam().stopWhilePlaying) GetParam().script();
    player->start();
    if (GetParam().stopWhilePlaying) {
        ASSERT_TRUE(playUntil([&] { return player->isPlaying(); }));
        GetParam().script();
        // The refusal meets this call. The player still has to reach the idle state, now with an
        // error to report.
        player->stop();
    }
    ASSERT_TRUE(playUntil([&] { return finished(); }));
    EXPECT_EQ(player->errorCode(), GetParam().code);
}

using Operation = MediaFaults::Operation;

// In the last row both starting and stopping the queue are refused. Alone they give 13 and 17;
// together the first one, 13, has to stand although stopping fails after it.
INSTANTIATE_TEST_SUITE_P(
    Faults, ScriptedFault,
    ::testing::Values(
        FaultCase{"ParserOpenRefused", [] { MediaFaults::refuse(Operation::StreamOpen); }, false, 5},
        FaultCase{"QueueCreationRefused", [] { MediaFaults::refuse(Operation::QueueCreation); }, false, 8},
        FaultCase{"QueueStartRefused", [] { MediaFaults::refuse(Operation::QueueStart); }, false, 13},
        FaultCase{"QueueStopRefused", [] { MediaFaults::refuse(Operation::QueueStop); }, true, 17},
        FaultCase{"PacketLargerThanTheBuffer", [] { MediaFaults::setPacketSizeUpperBound(100); }, false, 21},
        FaultCase{"SecondErrorAfterTheFirst",
                  [] {
                      MediaFaults::refuse(Operation::QueueStart);
                      MediaFaults::refuse(Operation::QueueStop);
                  },
                  false, 13}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through the application's shared manager instead of making the player directly, and checks
// that clearing the slots also stops the player that was in one.
TEST_F(AudioStreamPlayerTest, CommonPlaysIntoTheSlotAndSignOutStopsAndClearsIt) {
    const std::string content = fileContents(fixtures.ffmpegTone("c.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const auto peer = serve(content, "audio/mpeg");
    Common::sharedManager().playMusic(peer->baseUrl() + "/c.mp3");
    const std::shared_ptr<AudioStreamPlayer> streamer = MusicPlayerSlots::streamPlayer();
    ASSERT_NE(streamer, nullptr);
    // Lends the player to the fixture, whose playUntil() and TearDown() work on this pointer. No
    // observers are registered on it, so the list of states stays empty.
    player = streamer;
    ASSERT_TRUE(playUntil([&] { return streamer->isPlaying(); }));
    // The slot gives up its player here, while the local pointer keeps it alive so that its state
    // can still be read.
    MusicPlayerSlots::stopAndClearAll();
    EXPECT_EQ(MusicPlayerSlots::streamPlayer(), nullptr);
    EXPECT_TRUE(streamer->isIdle());
}

// The first download breaks off after a third and ends in code 7. A new player on the same
// address, which leads through the service's redirect again, must then play the whole track.
TEST_F(AudioStreamPlayerTest, CloudTrackThroughItsRedirectAfterADroppedDownload) {
    const std::string content = fileContents(fixtures.ffmpegTone("cloud.aac", 4.0, {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}));
    TestServer server;
    server.start();
    CloudService cloud(server);
    const std::string id =
        cloud.store()
            .addContent(cloud.store().topCatalogID(), "歌.aac", velora::platform::Bytes(content.begin(), content.end()))
            .value.contentID;
    cloud.transferFaults().dropDownloadsAfter(static_cast<std::int64_t>(content.size() / 3));
    makePlayer(server.baseUrl() + CloudService::kRedirectPrefix + id);
    player->start();
    ASSERT_TRUE(playUntil([&] { return finished(); }));
    EXPECT_EQ(player->errorCode(), 7);
    // Lifts the fault, so that the second download runs to its end.
    cloud.transferFaults().dropDownloadsAfter(std::nullopt);
    NotificationCenter::defaultCenter().removeObserver(this);
    states.clear();
    makePlayer(server.baseUrl() + CloudService::kRedirectPrefix + id);
    player->start();
    expectPlayedToTheEnd();
    EXPECT_NEAR(player->progress(), 4.0, 0.3);
    player.reset();
    server.stop();
}

// The peer redirects from /0 to /1 and so on, and serves the track at the path numbered like the
// limit under test. With 10 the tenth redirection leads to the audio; with 11 one more would be
// needed, and the player gives up with code 7.
TEST_F(AudioStreamPlayerTest, RedirectionsStopAfterTen) {
    const std::string content = fileContents(fixtures.ffmpegTone("hop.mp3", 1.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    for (const int hops : {10, 11}) {
        const auto peer = std::make_unique<ScriptedHttpPeer>([&](const RecordedRequest& request) {
            const int hop = std::stoi(request.path.substr(1));
            if (hop == hops) return ScriptedReply::withLength(200, content, {{"Content-Type", "audio/mpeg"}});
            return ScriptedReply::withLength(302, "", {{"Location", "/" + std::to_string(hop + 1)}});
        });
        NotificationCenter::defaultCenter().removeObserver(this);
        states.clear();
        makePlayer(peer->baseUrl() + "/0");
        player->start();
        ASSERT_TRUE(playUntil([&] { return finished(); }));
        EXPECT_EQ(player->errorCode(), hops == 10 ? 0 : 7) << hops;
        // Dropped inside the loop, while the peer that served it still exists.
        player.reset();
    }
}

TEST_F(AudioStreamPlayerTest, HttpsPlaysOnlyWhenItsAuthorityIsTrusted) {
    const std::string content = fileContents(fixtures.ffmpegTone("tls.mp3", 1.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    const velora::testserver::TestCertificateAuthority authority;
    const auto peer = std::make_unique<ScriptedHttpPeer>(
        [&](const RecordedRequest& request) {
            return ScriptedReply::forRange(request.header("Range"), content, {{"Content-Type", "audio/mpeg"}});
        },
        &authority);
    // Both rounds use the same peer and certificate, so the extra authority is the one thing that
    // differs between playing to the end and code 7.
    for (const bool trusted : {true, false}) {
        velora::platform::net::TLSContext::setExtraTrustedAuthorityFile(trusted ? authority.caCertificatePath() : "");
        NotificationCenter::defaultCenter().removeObserver(this);
        states.clear();
        makePlayer(peer->baseUrl() + "/tls.mp3");
        player->start();
        ASSERT_TRUE(playUntil([&] { return finished(); }));
        EXPECT_EQ(player->errorCode(), trusted ? 0 : 7) << trusted;
        player.reset();
    }
}

// Pins down the fallbacks: an unknown type or extension is taken for MP3, and an unknown code gets
// the general text. Codes 14 and 16 share one text.
TEST(AudioStreamPlayerTables, HintsAndErrorTexts) {
    using velora::platform::media::fourCharCode;
    EXPECT_EQ(Player::hintForMIMEType("audio/aacp"), fourCharCode("adts"));
    EXPECT_EQ(Player::hintForMIMEType("audio/x-m4a"), fourCharCode("m4af"));
    EXPECT_EQ(Player::hintForMIMEType("AUDIO/MPEG"), fourCharCode("MPG3"));
    EXPECT_EQ(Player::hintForMIMEType(""), fourCharCode("MPG3"));
    EXPECT_EQ(Player::hintForFileExtension("aifc"), fourCharCode("AIFC"));
    EXPECT_EQ(Player::hintForFileExtension("ogg"), fourCharCode("MPG3"));
    EXPECT_EQ(Player::stringForErrorCode(14), Player::stringForErrorCode(16));
    EXPECT_EQ(Player::stringForErrorCode(19), "Audio playback failed");
    EXPECT_EQ(Player::stringForErrorCode(99), "Audio playback failed");
}

// The result is an index into the list, or -1 when no entry suits. The flag lets an HE-AAC v2
// entry be taken; without it the v2 entry is passed over for HE-AAC, and a list of plain AAC and
// v2 gives -1.
TEST(AudioStreamPlayerTables, FormatListChoice) {
    using namespace velora::platform::media;
    // Builds a list with just the format IDs set, so the choice in these cases comes from the IDs,
    // their order and the flag.
    auto list = [](std::vector<std::uint32_t> ids) {
        std::vector<AudioFormatListItem> items(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) items[i].format.formatID = ids[i];
        return items;
    };
    EXPECT_EQ(Player::chooseFormatListEntry(list({kAudioFormatMPEG4AAC, kAudioFormatMPEG4AAC_HE}), false), 1);
    EXPECT_EQ(Player::chooseFormatListEntry(list({kAudioFormatMPEG4AAC_HE_V2, kAudioFormatMPEG4AAC_HE}), true), 0);
    EXPECT_EQ(Player::chooseFormatListEntry(list({kAudioFormatMPEG4AAC_HE_V2, kAudioFormatMPEG4AAC_HE}), false), 1);
    EXPECT_EQ(Player::chooseFormatListEntry(list({kAudioFormatMPEG4AAC, kAudioFormatMPEG4AAC_HE_V2}), false), -1);
}

}  // namespace

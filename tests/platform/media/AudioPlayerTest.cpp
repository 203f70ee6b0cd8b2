/*
 * Plays short generated tones through an AudioPlayer on a null output and a manual clock, so a
 * sound advances when the test moves the clock and not with real time. The fixture installs the
 * clock before a player is opened and gives each opened player the same recording delegate. Tests
 * step the clock, then run the main run loop until the finish or decode error reaches the
 * delegate, since a report can arrive after the position has stopped moving.
 */
#include "platform/media/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioFileStreamConstants.h"
#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::media {
namespace {

using testsupport::AudioFixtures;
using testsupport::TempDirectory;

class RecordingDelegate : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override {
        EXPECT_TRUE(RunLoop::isMainThread());
        finished.push_back(successfully);
        finishedAt = player.currentTime();
    }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const ErrorRef& error) override { errors.push_back(error); }

    std::vector<bool> finished;
    double finishedAt = -1;
    std::vector<ErrorRef> errors;
};

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VELORA_AUDIO_OUTPUT", "null", 1);
        clock = ManualClock::install();
    }
    void TearDown() override { Clock::install(nullptr); }

    // Uses EXPECT because ASSERT cannot return from a function with a result. A failed open
    // therefore comes back as null, and the callers test the pointer before playing.
    std::shared_ptr<AudioPlayer> open(const std::string& path) {
        ErrorRef error;
        auto player = AudioPlayer::initWithContentsOfURL(Url::fileURLWithPath(path), &error);
        EXPECT_TRUE(player) << path << ": " << (error ? error->description() : "");
        if (player) player->setDelegate(delegate);
        return player;
    }
    // Moves the clock in steps, letting the player's thread keep up.
    void advance(const std::shared_ptr<AudioPlayer>& player, double seconds) {
        // The 1e-9 absorbs rounding in the repeated sum of 0.05, so 1.0 takes twenty steps and not
        // a tiny extra one. The last step is cut to what remains.
        for (double done = 0; done < seconds - 1e-9; done += 0.05) {
            const double before = player->currentTime();
            clock->advanceSeconds(std::min(0.05, seconds - done));
            // Waits for a different position, not a larger one, because a looping sound falls back
            // to its start. A stopped player ends the wait at once.
            RunLoop::main().runUntil([&] { return !player->isPlaying() || player->currentTime() != before; },
                                     std::chrono::seconds(5));
        }
    }

    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AudioPlayerTest, PlaysEachFormatToItsEndOnTheClock) {
    const std::vector<std::string> files{
        fixtures.ffmpegTone("tone.mp3", 2.0, {"-c:a", "libmp3lame", "-b:a", "128k"}),
        fixtures.ffmpegTone("tone.m4a", 2.0, {"-c:a", "aac"}),
        fixtures.ffmpegTone("tone.aac", 2.0, {"-c:a", "aac", "-f", "adts"}),
        fixtures.ffmpegTone("tone.wav", 2.0, {"-c:a", "pcm_s16le"}),
        fixtures.ffmpegTone("tone.aiff", 2.0, {"-c:a", "pcm_s16be"}),
        fixtures.ffmpegTone("tone.caf", 2.0, {"-c:a", "pcm_s16le"}),
        fixtures.soxTone("tone.amr", 2.0, 8000, {"-t", "amr-nb"}),
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        // The delegate is shared by the whole loop, so the finish of the previous file must go
        // before this one is checked.
        delegate->finished.clear();
        auto player = open(file);
        ASSERT_TRUE(player);
        // The tolerance leaves room for codecs that work in whole frames; an AAC frame of 1024
        // samples lasts about 23 ms at 44100 Hz.
        EXPECT_NEAR(player->duration(), 2.0, 0.06);
        ASSERT_TRUE(player->play());
        EXPECT_TRUE(player->isPlaying());
        advance(player, 1.0);
        EXPECT_NEAR(player->currentTime(), 1.0, 0.06);
        EXPECT_TRUE(delegate->finished.empty());
        // 1.0 + 1.2 = 2.2 s, past the end even with the tolerance on the duration.
        advance(player, 1.2);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->finished.empty(); }, std::chrono::seconds(5)));
        EXPECT_EQ(delegate->finished, std::vector<bool>{true});
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->currentTime(), 0.0);  // back to the start
    }
}

TEST_F(AudioPlayerTest, RefusesWhatItDoesNotPlay) {
    struct Refusal {
        std::string path;
        std::int64_t code;
    };
    // The first file has an MP3 name but no audio in it, the next two are real audio of kinds the
    // player refuses, and the last path is never created.
    const std::vector<Refusal> refusals{
        {fixtures.file("notes.mp3", std::vector<std::uint8_t>(2000, 'x')), kAudioFileStreamError_UnsupportedFileType},
        {fixtures.ffmpegTone("tone.flac", 1.0, {"-c:a", "flac"}), kAudioFileStreamError_UnsupportedFileType},
        {fixtures.ffmpegTone("tone.mka", 1.0, {"-c:a", "mp2"}), kAudioFileStreamError_UnsupportedFileType},
        {(folder.path() / "missing.mp3").string(), -43},
    };
    for (const auto& refusal : refusals) {
        // A fresh error for each file, so that one left from the file before cannot satisfy the
        // check.
        ErrorRef error;
        EXPECT_FALSE(AudioPlayer::initWithContentsOfURL(Url::fileURLWithPath(refusal.path), &error)) << refusal.path;
        ASSERT_TRUE(error) << refusal.path;
        EXPECT_EQ(error->code(), refusal.code) << refusal.path;
    }
    ErrorRef error;
    EXPECT_FALSE(AudioPlayer::initWithData(std::vector<std::uint8_t>(500, 0), &error));
    EXPECT_TRUE(error);
    // Real MP3 bytes pass through the same call without a file name, so the refusal above comes
    // from the contents.
    EXPECT_TRUE(AudioPlayer::initWithData(AudioFixtures::contents(fixtures.ffmpegTone("data.mp3", 1.0, {"-c:a", "libmp3lame"}))));
}

TEST_F(AudioPlayerTest, CurrentTimeSeeksAndStopKeepsThePosition) {
    auto player = open(fixtures.ffmpegTone("seek.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    ASSERT_TRUE(player && player->play());
    advance(player, 0.5);
    player->setCurrentTime(2.0);
    // The clock has not moved since the seek. An MP3 frame of 1152 samples lasts about 26 ms at
    // 44100 Hz, so landing on a frame boundary stays within 0.03.
    EXPECT_NEAR(player->currentTime(), 2.0, 0.03);
    EXPECT_TRUE(player->isPlaying());
    advance(player, 0.5);
    EXPECT_NEAR(player->currentTime(), 2.5, 0.06);

    player->stop();
    const double stoppedAt = player->currentTime();
    EXPECT_NEAR(stoppedAt, 2.5, 0.06);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->play());
    // 2.5 + 2.0 = 4.5 s passes the end at 4.0. Had play() started over, the position would be 2.0
    // and no finish would come.
    advance(player, 2.0);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->finished.empty(); }, std::chrono::seconds(5)));
}

TEST_F(AudioPlayerTest, LoopsPlayTheSoundAgainBeforeFinishing) {
    auto player = open(fixtures.ffmpegTone("loop.wav", 1.0, {"-c:a", "pcm_s16le"}));
    ASSERT_TRUE(player);
    // Two loops mean three passes, 3.0 s in all: 2.5 s on the clock is 0.5 s into the third, and
    // 0.6 s more passes the end.
    player->setNumberOfLoops(2);
    ASSERT_TRUE(player->play());
    advance(player, 2.5);
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_NEAR(player->currentTime(), 0.5, 0.06);  // in the third pass
    advance(player, 0.6);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->finished.empty(); }, std::chrono::seconds(5)));
}

TEST_F(AudioPlayerTest, UndecodableAudioTellsTheDelegateAndStops) {
    auto bytes = AudioFixtures::contents(fixtures.ffmpegTone("good.m4a", 3.0, {"-c:a", "aac", "-movflags", "+faststart"}));
    // Keep the boxes, damage the audio from half way in.
    const auto mdat = std::search(bytes.begin(), bytes.end(), std::begin("mdat"), std::end("mdat") - 1);
    ASSERT_NE(mdat, bytes.end());
    // A fixed seed gives the same damage on each run.
    std::srand(7);
    // The search found the four-letter tag, so + 4 steps over it, and the damage starts half the
    // remaining length later. With 1000 bytes from the tag on, it starts at byte 504 from the tag.
    for (auto it = mdat + 4 + (bytes.end() - mdat) / 2; it != bytes.end(); ++it) *it = static_cast<std::uint8_t>(std::rand());
    auto player = open(fixtures.file("bad.m4a", bytes));
    ASSERT_TRUE(player && player->play());
    // The damage begins near 1.5 s of the 3 s tone, so two seconds are enough to reach it.
    advance(player, 2.0);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->errors.empty(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(delegate->finished.empty());
}

}  // namespace
}  // namespace velora::platform::media

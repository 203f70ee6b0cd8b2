/*
 * Plays generated clips from files and over HTTP and checks state, position, picture, sound and
 * finish reason. Clips open in real time while the main run loop turns, but the position follows a
 * manual clock, so a test first waits for a duration and then moves the clock to exact moments.
 * The fixture's observer collects senders and reasons, and finished() waits on the reasons. Sound
 * goes to a null sink whose frame count shows how much was played.
 */
#include "platform/media/MoviePlayerController.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/NullAudioSink.h"
#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"
#include "testserver/ScriptedHttpPeer.h"

namespace velora::platform::media {
namespace {

using testserver::RecordedRequest;
using testserver::ScriptedHttpPeer;
using testserver::ScriptedReply;
using testsupport::AudioFixtures;
using testsupport::TempDirectory;
using testsupport::TestPictures;
using testsupport::ViewPicture;

// The codec blurs colours a little.
bool shows(const Image& picture, int x, int y, std::uint32_t colour) {
    return TestPictures::near(TestPictures::pixelAt(picture, x, y), TestPictures::opaque(colour), 40);
}


class MoviePlayerControllerTest : public ::testing::Test {
protected:
    // The variable and the clock are set before a test builds its player, so the player meets both
    // from the start.
    void SetUp() override {
        setenv("VELORA_AUDIO_OUTPUT", "null", 1);
        clock = ManualClock::install();
        NotificationCenter::defaultCenter().addObserver(
            this, MoviePlayerController::kPlaybackDidFinishNotification, nullptr, [this](const Notification& note) {
                // The lists have no lock: they are filled on the main thread, which is also where
                // the waits read them.
                EXPECT_TRUE(RunLoop::isMainThread());
                senders.push_back(note.sender);
                reasons.push_back(note.userInfo->get(MoviePlayerController::kPlaybackDidFinishReasonUserInfoKey).integerValue());
            });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        Clock::install(nullptr);
        unsetenv("VELORA_AUDIO_OUTPUT");
    }
    // Adds no clock time, so the clip's end must already be passed or a stop made. A reason
    // already in the list satisfies it at once, so a test that awaits a second ending has to clear
    // the list first.
    bool finished() {
        return RunLoop::main().runUntil([&] { return !reasons.empty(); }, std::chrono::seconds(10));
    }
    // Moves the clock by the distance still to go: from 0.25 s, a target of 0.75 adds 0.5. The
    // player must be playing for its position to follow, and the target must not lie behind it.
    void advanceTo(MoviePlayerController& player, double seconds) {
        clock->advanceSeconds(seconds - player.currentPlaybackTime());
    }
    bool opened(MoviePlayerController& player) {
        return RunLoop::main().runUntil([&] { return player.duration() > 0; }, std::chrono::seconds(10));
    }
    // The centre of the picture shown, once it has that colour (the picture
    // reaches the view through the main run loop).
    bool showsColour(MoviePlayerController& player, std::uint32_t colour) {
        // Polls because an older frame, or none, may still be in the view. A wrong colour is
        // therefore reported only after the five seconds are over.
        return RunLoop::main().runUntil(
            [&] {
                const auto image = player.view()->pictureView()->image();
                if (!image) return false;
                const Image& picture = image->CGImage();
                return shows(picture, picture.pixelWidth() / 2, picture.pixelHeight() / 2, colour);
            },
            std::chrono::seconds(5));
    }

    // Comes before the fixtures, which take its path when they are built.
    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
    std::shared_ptr<ManualClock> clock;
    std::vector<const void*> senders;
    std::vector<std::int64_t> reasons;
};

TEST_F(MoviePlayerControllerTest, PlaysAClipForItsDurationThenPostsPlaybackEnded) {
    MoviePlayerController player(Url::fileURLWithPath(fixtures.videoClip("clip.mp4", 2.0, 160, 90, 0)));
    EXPECT_EQ(player.playbackState(), MoviePlayerController::kPlaybackStateStopped);
    player.play();
    // The state changes within play(), before the clip is open and its duration known.
    EXPECT_EQ(player.playbackState(), MoviePlayerController::kPlaybackStatePlaying);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return player.duration() > 0; }, std::chrono::seconds(10)));
    EXPECT_NEAR(player.duration(), 2.0, 0.05);

    advanceTo(player, 1.0);
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 1.0);
    player.pause();
    // Five seconds would carry a two-second clip past its end if paused time counted.
    clock->advanceSeconds(5);
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 1.0);
    EXPECT_TRUE(reasons.empty());
    player.play();
    advanceTo(player, 1.9);
    EXPECT_TRUE(reasons.empty());
    // From 1.9 to 2.1 s, which is past the end even if the duration is off by the 0.05 s allowed
    // above.
    clock->advanceSeconds(0.2);
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{0});
    EXPECT_EQ(senders, std::vector<const void*>{&player});
    EXPECT_EQ(player.playbackState(), MoviePlayerController::kPlaybackStateStopped);
}

TEST_F(MoviePlayerControllerTest, StopPostsUserExitedAndAMissingFilePostsAnError) {
    MoviePlayerController player(Url::fileURLWithPath(fixtures.videoClip("clip.mp4", 2.0, 160, 90, 0)));
    player.play();
    // Follows play() with no wait for the clip to open; an ending is still expected, with reason
    // 2.
    player.stop();
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{2});

    // Without this, finished() would return at once on the 2 left by the first player.
    reasons.clear();
    MoviePlayerController missing(Url::fileURLWithPath((folder.path() / "none.mov").string()));
    missing.play();
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{1});
}

TEST_F(MoviePlayerControllerTest, PlaysAClipFromAnHttpUrl) {
    const auto clip = AudioFixtures::contents(fixtures.videoClip("web.mp4", 1.0, 64, 48, 0));
    // Answers according to the request's Range header, so the clip can be fetched in parts. The
    // handler refers to the clip's bytes, which are declared first so that they outlive the peer.
    ScriptedHttpPeer peer([&clip](const RecordedRequest& request) {
        return ScriptedReply::forRange(request.header("Range"), std::string(clip.begin(), clip.end()),
                                       {{"Content-Type", "video/mp4"}});
    });
    MoviePlayerController player(*Url::parse(peer.baseUrl() + "/web.mp4"));
    player.play();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return player.duration() > 0; }, std::chrono::seconds(10)));
    clock->advanceSeconds(1.1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{0});
}

TEST_F(MoviePlayerControllerTest, ShowsTheFrameDueOnTheClockAndPlaysItsSoundAlongside) {
    MoviePlayerController player(Url::fileURLWithPath(fixtures.colourClip("colours.mp4", 64, 48)));
    player.view()->setFrame({{0, 0}, {200, 100}});
    // The count covers the whole process, other players included, so only the difference belongs
    // to this clip.
    const std::uint64_t soundBefore = NullAudioSink::framesWrittenInProcess();
    player.play();
    ASSERT_TRUE(opened(player));
    EXPECT_EQ(player.naturalSize(), (CGSize{64, 48}));
    for (int segment = 0; segment < 4; ++segment) {
        SCOPED_TRACE(segment);
        // Each colour lasts half a second and is looked at in its middle, at 0.25, 0.75, 1.25 and
        // 1.75 s, well away from the changes.
        advanceTo(player, 0.5 * segment + 0.25);
        EXPECT_TRUE(showsColour(player, AudioFixtures::kColourClipSegments[segment]));
    }
    // A 1.75 s tone at 44.1 kHz, give or take a packet of the codec.
    const double written = static_cast<double>(NullAudioSink::framesWrittenInProcess() - soundBefore);
    // That is 77175 frames, with 2048 allowed either way.
    EXPECT_NEAR(written, 1.75 * 44100, 2048);

    // Fitted with its proportions (4:3 in 200 x 100): black beside it.
    const Image shown = ViewPicture::render(*player.view());
    // At a height of 100 the picture is about 133 wide and spans x from about 33 to 167. So 100
    // lies inside it, and 20 and 180 lie in the bars.
    EXPECT_TRUE(shows(shown, 100, 50, AudioFixtures::kColourClipSegments[3]));
    EXPECT_TRUE(shows(shown, 20, 50, 0x000000));
    EXPECT_TRUE(shows(shown, 180, 50, 0x000000));
}

TEST_F(MoviePlayerControllerTest, SeekingMovesTheClockAndThePictureWhetherPlayingOrPaused) {
    MoviePlayerController player(Url::fileURLWithPath(fixtures.colourClip("colours.mp4", 64, 48)));
    player.play();
    ASSERT_TRUE(opened(player));
    advanceTo(player, 0.25);
    ASSERT_TRUE(showsColour(player, AudioFixtures::kColourClipSegments[0]));

    // 1.3 s falls in the third colour, which runs from 1.0 to 1.5 s; half a second later, 1.8 s is
    // in the fourth.
    player.setCurrentPlaybackTime(1.3);
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 1.3);
    EXPECT_TRUE(showsColour(player, AudioFixtures::kColourClipSegments[2]));
    clock->advanceSeconds(0.5);
    EXPECT_TRUE(showsColour(player, AudioFixtures::kColourClipSegments[3]));

    player.pause();
    // The clock does not move between this seek and the check, so the new picture has to come from
    // the seek itself and not from playback.
    player.setCurrentPlaybackTime(0.6);
    EXPECT_TRUE(showsColour(player, AudioFixtures::kColourClipSegments[1])) << "paused, the moment sought shows";
    clock->advanceSeconds(3);
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 0.6);
    EXPECT_EQ(player.playbackState(), MoviePlayerController::kPlaybackStatePaused);

    // Far beyond the clip, so the position is held at the duration. Playing from there ends with
    // reason 0 after a small step instead of starting over.
    player.setCurrentPlaybackTime(60);
    EXPECT_NEAR(player.currentPlaybackTime(), player.duration(), 1e-9) << "within the clip";
    player.play();
    clock->advanceSeconds(0.1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{0});
}

TEST_F(MoviePlayerControllerTest, DamagedClipsAndFramesBeyondTheLimitsEndAsErrors) {
    const auto clip = AudioFixtures::contents(fixtures.colourClip("colours.mp4", 64, 48));
    // A 0.2 s clip at 5 frames a second, each frame 8200 by 2 gray pixels or about 16 KB. It is
    // large in width alone, not in area or bytes.
    const std::string huge = (folder.path() / "huge.nut").string();
    AudioFixtures::run({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                        "color=s=8200x2:d=0.2:r=5", "-c:v", "rawvideo", "-pix_fmt", "gray", huge});
    // Three kinds of bad input: the first third of a real clip, a few letters of plain text, and
    // the overly wide frame.
    const std::vector<std::string> clips = {
        fixtures.file("truncated.mp4", {clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(clip.size() / 3)}),
        fixtures.file("text.mp4", {'n', 'o', 't', ' ', 'a', ' ', 'c', 'l', 'i', 'p'}), huge};
    for (const auto& path : clips) {
        SCOPED_TRACE(path);
        reasons.clear();
        MoviePlayerController player(Url::fileURLWithPath(path));
        player.play();
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                // The clock moves with every poll, so the wait serves clips that fail on opening
                // as well as any that fail only once time passes.
                clock->advanceSeconds(0.1);
                return !reasons.empty();
            },
            std::chrono::seconds(10)));
        EXPECT_EQ(reasons, std::vector<std::int64_t>{1});
    }
}

}  // namespace
}  // namespace velora::platform::media

#include "platform/media/MoviePlayerController.h"

#include <gtest/gtest.h>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/AudioFixtures.h"
#include "support/TempDirectory.h"
#include "testserver/ScriptedHttpPeer.h"

namespace velora::platform::media {
namespace {

using testserver::RecordedRequest;
using testserver::ScriptedHttpPeer;
using testserver::ScriptedReply;
using testsupport::AudioFixtures;
using testsupport::TempDirectory;

class MoviePlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = ManualClock::install();
        NotificationCenter::defaultCenter().addObserver(
            this, MoviePlayerController::kPlaybackDidFinishNotification, nullptr, [this](const Notification& note) {
                EXPECT_TRUE(RunLoop::isMainThread());
                senders.push_back(note.sender);
                reasons.push_back(note.userInfo->get(MoviePlayerController::kPlaybackDidFinishReasonUserInfoKey).integerValue());
            });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        Clock::install(nullptr);
    }
    bool finished() {
        return RunLoop::main().runUntil([&] { return !reasons.empty(); }, std::chrono::seconds(10));
    }
    void advanceTo(MoviePlayerController& player, double seconds) {
        clock->advanceSeconds(seconds - player.currentPlaybackTime());
    }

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
    EXPECT_EQ(player.playbackState(), MoviePlayerController::kPlaybackStatePlaying);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return player.duration() > 0; }, std::chrono::seconds(10)));
    EXPECT_NEAR(player.duration(), 2.0, 0.05);

    advanceTo(player, 1.0);
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 1.0);
    player.pause();
    clock->advanceSeconds(5);
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 1.0);
    EXPECT_TRUE(reasons.empty());
    player.play();
    advanceTo(player, 1.9);
    EXPECT_TRUE(reasons.empty());
    clock->advanceSeconds(0.2);
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{0});
    EXPECT_EQ(senders, std::vector<const void*>{&player});
    EXPECT_EQ(player.playbackState(), MoviePlayerController::kPlaybackStateStopped);
}

TEST_F(MoviePlayerControllerTest, StopPostsUserExitedAndAMissingFilePostsAnError) {
    MoviePlayerController player(Url::fileURLWithPath(fixtures.videoClip("clip.mp4", 2.0, 160, 90, 0)));
    player.play();
    player.stop();
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{2});

    reasons.clear();
    MoviePlayerController missing(Url::fileURLWithPath((folder.path() / "none.mov").string()));
    missing.play();
    ASSERT_TRUE(finished());
    EXPECT_EQ(reasons, std::vector<std::int64_t>{1});
}

TEST_F(MoviePlayerControllerTest, PlaysAClipFromAnHttpUrl) {
    const auto clip = AudioFixtures::contents(fixtures.videoClip("web.mp4", 1.0, 64, 48, 0));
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

}  // namespace
}  // namespace velora::platform::media

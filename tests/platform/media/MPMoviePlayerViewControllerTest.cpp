/*
 * Drives a movie screen on a hand-moved clock and checks when playback starts, what the bar shows
 * and how the screen leaves. The fixture puts a root controller in a key window and collects the
 * reason number of each finish notification in a list. A test presents the player, waits in real
 * time until the clip has a duration, then steps the clock and compares states. An ending shows
 * first in that list; the dismissal that follows needs more clock time before the root is
 * uncovered.
 */
#include "platform/media/MPMoviePlayerViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/system/AudioFixtures.h"
#include "support/ui/RecordingViewController.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::media {
namespace {

using testsupport::AudioFixtures;
using testsupport::RecordingViewController;
using testsupport::TempDirectory;

// A movie screen for a two-second clip, to be shown over the root screen of
// a key window, and the playback endings every observer hears.
class MPMoviePlayerViewControllerTest : public ::testing::Test {
protected:
    // The window has to be key and hold the root before a test presents anything over it. The
    // observer is registered under the fixture's own pointer, which TearDown uses to find it
    // again.
    void SetUp() override {
        window->makeKeyAndVisible();
        window->setRootViewController(root);
        NotificationCenter::defaultCenter().addObserver(
            this, MoviePlayerController::kPlaybackDidFinishNotification, nullptr, [this](const Notification& note) {
                endings.push_back(
                    note.userInfo->get(MoviePlayerController::kPlaybackDidFinishReasonUserInfoKey).integerValue());
            });
    }
    // The observer's lambda captures the fixture, so it has to go before the fixture does; a later
    // notification would write to a destroyed list.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        Clock::install(nullptr);
    }

    // Lets clock time pass in small steps, running at each what comes due on
    // the main thread and what that makes ready.
    void advance(double seconds) {
        constexpr double kTick = 0.01;
        for (double passed = 0; passed < seconds; passed += kTick) {
            // The last step is cut to what is left: advance(0.025) moves the clock by 0.01, 0.01
            // and 0.005 instead of running on to 0.03.
            clock->advanceSeconds(std::min(kTick, seconds - passed));
            // The marker queues behind work already posted, so reaching it means that work has
            // run. The second turn picks up what the first turn's callbacks posted behind the
            // marker.
            for (int turn = 0; turn < 2; ++turn) {
                bool reached = false;
                RunLoop::main().post([&reached] { reached = true; });
                RunLoop::main().runUntil([&reached] { return reached; }, std::chrono::seconds(5));
            }
        }
    }
    // The duration stays at zero until the clip is open. The manual clock stands still during this
    // wait, so none of the clip is used up. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    void waitUntilOpened() {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return player->moviePlayer()->duration() > 0; },
                                             std::chrono::seconds(10)));
    }
    // Waits for the ending, then lets the dismissal run.
    void waitForEnding() {
        // No clock time is added while waiting, so the caller must already have moved past the
        // clip's end or caused the ending some other way.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !endings.empty(); }, std::chrono::seconds(10)));
        advance(UIViewController::kModalTransitionDuration + 0.1);
    }

    // Members are initialised in this order, so the manual clock is installed before the window,
    // the root and the player are built.
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
    std::shared_ptr<RecordingViewController> root =
        std::make_shared<RecordingViewController>("root", std::make_shared<RecordingViewController::Log>());
    // Needs the fixtures declared above it. Members are destroyed in reverse, so the player is
    // released before the folder that holds its clip.
    std::shared_ptr<MPMoviePlayerViewController> player = std::make_shared<MPMoviePlayerViewController>(
        Url::fileURLWithPath(fixtures.videoClip("clip.mp4", 2.0, 160, 90, 0)));
    // Reasons in order of arrival: the tests expect 0 for a clip played out, 1 for one that cannot
    // be played and 2 after the done button.
    std::vector<std::int64_t> endings;
};

TEST_F(MPMoviePlayerViewControllerTest, PresentedScreenPlaysOnceShownAndDoneStopsAndDismissesIt) {
    presentMoviePlayerViewControllerAnimated(*root, player);
    EXPECT_EQ(root->presentedViewController(), player);
    EXPECT_EQ(player->moviePlayer()->playbackState(), MoviePlayerController::kPlaybackStateStopped)
        << "not before the screen has appeared";
    advance(UIViewController::kModalTransitionDuration + 0.1);
    EXPECT_EQ(player->moviePlayer()->playbackState(), MoviePlayerController::kPlaybackStatePlaying);
    EXPECT_EQ(player->view()->superview(), window);
    EXPECT_EQ(root->view()->superview(), nullptr) << "covered full screen";
    waitUntilOpened();
    // Only half a second of a two-second clip, so the ending below can come from the button alone.
    advance(0.5);

    auto done = player->doneButton();
    ASSERT_EQ(done->window(), window);
    EXPECT_EQ(done->currentTitle(), "完成");
    done->sendActionsForControlEvents(UIControlEventTouchUpInside);
    waitForEnding();

    EXPECT_EQ(endings, std::vector<std::int64_t>{2}) << "the user exited";
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(player->view()->superview(), nullptr);
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_EQ(player->moviePlayer()->playbackState(), MoviePlayerController::kPlaybackStateStopped);
}

TEST_F(MPMoviePlayerViewControllerTest, ScreenPresentedWithoutAnimationGoesWhenTheClipEnds) {
    // Without a transition the screen has appeared by the time the call returns, so playback is
    // expected before the clock moves at all.
    root->presentModalViewController(player, false);
    EXPECT_EQ(player->moviePlayer()->playbackState(), MoviePlayerController::kPlaybackStatePlaying);
    waitUntilOpened();
    // 1.5 s of 2 leaves the screen up; the further 0.6 s below makes 2.1 s and passes the end.
    advance(1.5);
    EXPECT_TRUE(endings.empty());
    EXPECT_EQ(root->presentedViewController(), player);

    advance(0.6);
    waitForEnding();
    EXPECT_EQ(endings, std::vector<std::int64_t>{0});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(MPMoviePlayerViewControllerTest, UnplayableFileEndsWithAnErrorAndTheScreenGoes) {
    // Replaces the fixture's player before it was ever presented. The path names a file that
    // nothing has written.
    player = std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath((folder.path() / "none.mov").string()));
    presentMoviePlayerViewControllerAnimated(*root, player);
    advance(UIViewController::kModalTransitionDuration + 0.1);
    waitForEnding();
    EXPECT_EQ(endings, std::vector<std::int64_t>{1});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(MPMoviePlayerViewControllerTest, TheBarPausesResumesSeeksAndShowsTheTimes) {
    root->presentModalViewController(player, false);
    waitUntilOpened();
    EXPECT_EQ(player->moviePlayer()->view()->superview(), player->view());
    EXPECT_EQ(player->moviePlayer()->view()->frame(), player->view()->bounds());
    advance(1.1);
    // The label drops the fraction, so 1.1 s reads as 0:01.
    EXPECT_EQ(player->elapsedLabel()->text(), "0:01");
    EXPECT_NEAR(player->positionSlider()->value(), 1.1, 0.3);
    EXPECT_NEAR(player->positionSlider()->maximumValue(), player->moviePlayer()->duration(), 1e-6);

    auto playPause = player->playPauseButton();
    EXPECT_EQ(playPause->currentTitle(), "暂停");
    playPause->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(player->moviePlayer()->playbackState(), MoviePlayerController::kPlaybackStatePaused);
    EXPECT_EQ(playPause->currentTitle(), "播放");
    const double pausedAt = player->moviePlayer()->currentPlaybackTime();
    // Less than a second of the clip remains here. If the pause did not hold the position, three
    // seconds would run it out and put a reason in the list.
    advance(3);
    EXPECT_DOUBLE_EQ(player->moviePlayer()->currentPlaybackTime(), pausedAt);
    EXPECT_TRUE(endings.empty());

    auto slider = player->positionSlider();
    slider->setValue(0.2f);
    // Setting the value and then sending the event stands in for a drag by the user. The value is
    // a float, so the position is compared with 0.2 within a tolerance.
    slider->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_NEAR(player->moviePlayer()->currentPlaybackTime(), 0.2, 1e-6);
    EXPECT_EQ(player->elapsedLabel()->text(), "0:00");
    // About 1.8 s remain of two, shown as a negative time cut to whole seconds.
    EXPECT_EQ(player->remainingLabel()->text(), "-0:01");
    playPause->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(player->moviePlayer()->playbackState(), MoviePlayerController::kPlaybackStatePlaying);
    advance(1.5);
    EXPECT_TRUE(endings.empty()) << "1.7 s of 2";
    // Counted from the seek to 0.2 s: 1.5 s leads to 1.7, and this half second to 2.2, past the
    // end.
    advance(0.5);
    waitForEnding();
    EXPECT_EQ(endings, std::vector<std::int64_t>{0});
}

TEST(MPMoviePlayerViewControllerTimes, ReadAsMinutesAndWholeSeconds) {
    // Times are cut toward zero, not rounded: 59.9 gives 0:59 and -1.5 gives -0:01. The minus sign
    // appears only if a whole second remains, so -0.4 reads 0:00. Minutes are not padded, seconds
    // are.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0:00"}, {0.9, "0:00"}, {59.9, "0:59"}, {61, "1:01"}, {600, "10:00"}, {-1.5, "-0:01"}, {-0.4, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(MPMoviePlayerViewController::formatTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace velora::platform::media

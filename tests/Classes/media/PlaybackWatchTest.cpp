/*
 * Checks that a watch ticks on the driver's clock and passes on changes of the stream it watched
 * last. Both callbacks count into the fixture, while tests advance time or post the status
 * notification by hand.
 */
#include "Classes/media/PlaybackWatch.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/NotificationCenter.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

class PlaybackWatchTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    int ticks = 0;
    int changes = 0;
    // Declared after the counters so it is destroyed before them, as its callbacks write to them.
    // The optional lets a test destroy the watch early.
    std::optional<PlaybackWatch> watch{std::in_place, [this] { ++ticks; }, [this] { ++changes; }};

    static std::shared_ptr<AudioStreamPlayer> streamer() {
        return AudioStreamPlayer::initWithURL(*Url::parse("http://127.0.0.1:9/track.mp3"));
    }
    static void changed(const std::shared_ptr<AudioStreamPlayer>& player) {
        NotificationCenter::defaultCenter().post(AudioStreamPlayer::kStatusChangedNotification, player.get());
    }
};

// A restart keeps one series of ticks; stopping or going ends it.
TEST_F(PlaybackWatchTest, TicksComeATenthApartFromTheLastStart) {
    watch->startTicks();
    driver.advance(0.35);
    // Ticks fall at 0.1, 0.2 and 0.3.
    EXPECT_EQ(ticks, 3);
    watch->startTicks();
    driver.advance(0.25);
    // The restart adds two, at 0.1 and 0.2 after it; a surviving first series would add more.
    EXPECT_EQ(ticks, 5);
    watch->stopTicks();
    EXPECT_FALSE(watch->isTicking());
    driver.advance(0.3);
    EXPECT_EQ(ticks, 5);

    watch->startTicks();
    // Destroyed while still ticking, without stopTicks.
    watch.reset();
    driver.advance(0.3);
    EXPECT_EQ(ticks, 5);
}

TEST_F(PlaybackWatchTest, OnlyTheLastStreamWatchedIsHeardUntilTheWatchGoes) {
    const auto first = streamer();
    const auto second = streamer();
    watch->watch(first);
    changed(first);
    changed(second);
    EXPECT_EQ(changes, 1);
    watch->watch(second);
    changed(first);
    changed(second);
    EXPECT_EQ(changes, 2);
    watch.reset();
    changed(second);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace velora::app

#include "Classes/media/StreamProgress.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

// The duration is taken at the first playing tick and at the thirtieth
// after it, not between; a new track takes it again at once.
TEST(StreamProgressTest, TheDurationIsTakenAtTheFirstTickAndTheThirtieth) {
    StreamProgress progress;
    EXPECT_TRUE(progress.tickPlaying(100, 10));
    EXPECT_EQ(progress.duration(), 100);
    EXPECT_FLOAT_EQ(progress.percent(), 10);
    for (int tick = 1; tick < StreamProgress::kTicksBeforeDurationAgain; ++tick) {
        EXPECT_FALSE(progress.tickPlaying(200, 20)) << tick;
    }
    EXPECT_EQ(progress.duration(), 100);
    EXPECT_FLOAT_EQ(progress.percent(), 20);
    EXPECT_TRUE(progress.tickPlaying(200, 20));
    EXPECT_EQ(progress.duration(), 200);
    EXPECT_FALSE(progress.tickPlaying(300, 30));

    progress.restart();
    EXPECT_EQ(progress.duration(), 0);
    EXPECT_TRUE(progress.tickPlaying(50, 5));
    EXPECT_EQ(progress.duration(), 50);
}

// A stalled stream moves the bar on from where it last played, only past
// its first tenth and once a duration is known.
TEST(StreamProgressTest, AStalledStreamMovesOnByTheEstimateOnlyPastATenth) {
    StreamProgress progress;
    EXPECT_EQ(progress.tickStalled(50), std::nullopt) << "no duration yet";
    progress.tickPlaying(10, 2);
    EXPECT_EQ(progress.tickStalled(10), std::nullopt);
    ASSERT_NE(progress.tickStalled(20), std::nullopt);
    const auto next = progress.tickStalled(20);
    ASSERT_NE(next, std::nullopt);
    EXPECT_FLOAT_EQ(*next, (2 + StreamProgress::kEstimatedStep) * 100 / 10);
}

}  // namespace
}  // namespace velora::app

/*
 * Follows the falling value of the used-space bar from full down to its target share, on a clock
 * the test moves by hand. The target is set first, then the sweep started; its ticks pass values
 * to a callback, which collects them in a list.
 */
#include "Classes/shell/UsedSpaceSweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

// The values the bar was set to, on the driver's clock.
class UsedSpaceSweepTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    std::vector<float> shown;
    // The callback writes into the list through this. The list is declared earlier and so is
    // destroyed after the sweep.
    std::shared_ptr<UsedSpaceSweep> sweep =
        std::make_shared<UsedSpaceSweep>([this](float value) { shown.push_back(value); });
};

TEST_F(UsedSpaceSweepTest, ItStepsDownFromFullAndEndsOnTheShare) {
    sweep->setTarget(0.99f);
    sweep->start();
    EXPECT_TRUE(sweep->isRunning());
    EXPECT_TRUE(shown.empty()) << "nothing before the first tick";
    driver.advance(UsedSpaceSweep::kTickSeconds * 10);
    EXPECT_FALSE(sweep->isRunning());
    // Four values at least show that the sweep passes through steps and does not jump straight to
    // 0.99.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_FLOAT_EQ(shown[0], 1.0f - UsedSpaceSweep::kStep);
    EXPECT_FLOAT_EQ(shown[1], 1.0f - 2 * UsedSpaceSweep::kStep);
    EXPECT_FLOAT_EQ(shown.back(), 0.99f) << "the share itself at the end";
    const std::size_t count = shown.size();
    driver.advance(1);
    EXPECT_EQ(shown.size(), count) << "no tick after the end";
}

TEST_F(UsedSpaceSweepTest, AStartWhileRunningDoesNotBeginAgain) {
    sweep->setTarget(0.5f);
    sweep->start();
    // The extra millisecond keeps rounding in the summed times from losing the third tick.
    driver.advance(UsedSpaceSweep::kTickSeconds * 3 + 0.001);
    const float reached = shown.back();
    sweep->start();
    // Ticks by hand, without the clock. Had the second start begun again from full, this value
    // would lie above the one reached.
    sweep->tick();
    EXPECT_LT(shown.back(), reached) << "it goes on down, not from full";
}

TEST_F(UsedSpaceSweepTest, StoppedOrGoneItTicksNoMore) {
    sweep->setTarget(0);
    sweep->start();
    sweep->stop();
    EXPECT_FALSE(sweep->isRunning());
    driver.advance(1);
    EXPECT_TRUE(shown.empty());

    sweep->start();
    // Drops the last reference while the sweep is running; the clock then moves on, and no tick
    // may reach the callback.
    sweep.reset();
    driver.advance(1);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace velora::app

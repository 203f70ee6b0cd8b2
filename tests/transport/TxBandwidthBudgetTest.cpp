// A budget of its own for each test, timed by the manual clock.
#include "transport/TxBandwidthBudget.h"

#include <gtest/gtest.h>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::transport;

namespace {

constexpr std::uint32_t kWiFi = kReachabilityFlagReachable;
constexpr std::uint32_t kReachableOverWWAN = kReachabilityFlagReachable | kReachabilityFlagIsWWAN;
using Advice = TxBandwidthBudget::StreamAdvice;

class TxBandwidthBudgetTest : public ::testing::Test {
protected:
    // Declared before the budget, and so installed before the budget is built: members are
    // initialised in order of declaration.
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    TxBandwidthBudget budget;

    // Opens the first period, so that bandwidthPeriodEnd has a value for the tests to measure
    // from.
    void SetUp() override { budget.measureBandwidthUsage(); }
    void TearDown() override { Clock::install(nullptr); }

    // Dereferences the period's end unchecked, so a measurement must have been made first.
    double secondsAfterPeriodEnd(TimePoint when) { return toSeconds(when - *budget.bandwidthPeriodEnd()); }
};

}  // namespace

TEST_F(TxBandwidthBudgetTest, OveruseIsPaidBackWithAPauseInProportion) {
    budget.setMaxBandwidthPerSecond(1000);
    EXPECT_TRUE(budget.isThrottled());
    budget.incrementBandwidthUsedInLastSecond(1500);
    budget.measureBandwidthUsage();
    ASSERT_TRUE(budget.throttleWakeUpDate());
    // 1500 bytes against a limit of 1000 is 500 too many, and 500 / 1000 gives half a second of
    // pause after the period ends.
    EXPECT_DOUBLE_EQ(secondsAfterPeriodEnd(*budget.throttleWakeUpDate()), 0.5);
}

TEST_F(TxBandwidthBudgetTest, UploadReadsTakeAQuarterOfTheLimitOrWhatIsLeft) {
    budget.setMaxBandwidthPerSecond(1000);
    // A quarter of 1000 is 250. After 800 bytes only 200 are left, which is less than the quarter,
    // so 200 is the answer. After 200 more nothing is left, and the wake-up date becomes the
    // period's end.
    EXPECT_EQ(budget.maxUploadReadLength(), 250u);
    budget.incrementBandwidthUsedInLastSecond(800);
    EXPECT_EQ(budget.maxUploadReadLength(), 200u);
    budget.incrementBandwidthUsedInLastSecond(200);
    EXPECT_EQ(budget.maxUploadReadLength(), 0u);
    EXPECT_EQ(budget.throttleWakeUpDate(), budget.bandwidthPeriodEnd());

    TxBandwidthBudget unlimited;
    unlimited.measureBandwidthUsage();
    // Without a limit the length is 0 too, and a wake-up date is set. A zero length alone
    // therefore does not mean throttling; isThrottled tells the two apart.
    EXPECT_EQ(unlimited.maxUploadReadLength(), 0u);
    EXPECT_EQ(unlimited.throttleWakeUpDate(), unlimited.bandwidthPeriodEnd());
    EXPECT_FALSE(unlimited.isThrottled()) << "without a limit nothing pauses";
}

TEST_F(TxBandwidthBudgetTest, ResponseReadsTakeAQuarterOfWhatIsLeftAndOneByteOnceOverspent) {
    EXPECT_EQ(budget.throttledReadSize(16384), 16384u) << "no limit";
    budget.setMaxBandwidthPerSecond(1000);
    EXPECT_EQ(budget.throttledReadSize(16384), 250u);
    EXPECT_EQ(budget.throttledReadSize(100), 100u);
    budget.incrementBandwidthUsedInLastSecond(998);
    // Two bytes are left and a quarter of that rounds down to 0, so the size is raised to 1. At
    // 1008 bytes used the remainder is negative and must still give 1, not wrap round to a huge
    // read.
    EXPECT_EQ(budget.throttledReadSize(16384), 1u);
    budget.incrementBandwidthUsedInLastSecond(10);
    EXPECT_EQ(budget.throttledReadSize(16384), 1u);
}

TEST_F(TxBandwidthBudgetTest, StreamsPauseUntilTheWakeUpDateOnlyWhileALimitHolds) {
    EXPECT_EQ(budget.adviceForReadStream(), Advice::Schedule);
    budget.setMaxBandwidthPerSecond(1000);
    EXPECT_EQ(budget.adviceForReadStream(), Advice::Keep) << "throttled, but no overuse yet";
    // 1000 bytes over the limit cost one second beyond the one-second period, so the wake-up comes
    // 2 seconds after the start. At 1.5 the stream is still held, and at 2.1 it may run.
    budget.incrementBandwidthUsedInLastSecond(2000);
    EXPECT_EQ(budget.adviceForReadStream(), Advice::Unschedule);
    EXPECT_FALSE(budget.mayScheduleReadStream());
    clock->advanceSeconds(1.5);
    EXPECT_EQ(budget.adviceForReadStream(), Advice::Unschedule) << "one second past the period's end";
    clock->advanceSeconds(0.6);
    EXPECT_EQ(budget.adviceForReadStream(), Advice::Schedule);

    budget.incrementBandwidthUsedInLastSecond(2000);
    EXPECT_EQ(budget.adviceForReadStream(), Advice::Unschedule);
    budget.setMaxBandwidthPerSecond(0);
    EXPECT_TRUE(budget.mayScheduleReadStream()) << "a wake-up date of an earlier limit holds nothing back";
    EXPECT_EQ(budget.adviceForReadStream(), Advice::Schedule);
}

TEST_F(TxBandwidthBudgetTest, APeriodWithoutTrafficEmptiesTheHistory) {
    budget.incrementBandwidthUsedInLastSecond(300);
    // Slightly more than a second, to step past the period's end.
    clock->advanceSeconds(1.01);
    budget.measureBandwidthUsage();
    EXPECT_EQ(budget.averageBandwidthUsedPerSecond(), 300u);
    clock->advanceSeconds(1.01);
    budget.measureBandwidthUsage();
    // The empty period clears the history instead of joining it: averaging 300 and 0 would give
    // 150.
    EXPECT_EQ(budget.averageBandwidthUsedPerSecond(), 0u);
}

TEST_F(TxBandwidthBudgetTest, TheCellularLimitFollowsReachabilityUntilTurnedOff) {
    // Installed before the cellular limit is turned on, so that the limit starts from WWAN flags.
    auto network = ManualNetworkFlagsSource::install(kReachableOverWWAN);
    budget.setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(budget.maxBandwidthPerSecond(), TxBandwidthBudget::kWWANBandwidthLimit);
    EXPECT_TRUE(budget.isThrottled());

    network->setFlags(kWiFi);
    // The change reaches the budget through the main run loop, so the loop has to run before the
    // answer can differ.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !budget.isThrottled(); }, std::chrono::seconds(5)));
    network->setFlags(kReachableOverWWAN);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return budget.isThrottled(); }, std::chrono::seconds(5)));

    // The network is still WWAN here, so it is the switch alone that lifts the limit.
    budget.setShouldThrottleBandwidthForWWAN(false);
    EXPECT_FALSE(budget.isThrottled());
    EXPECT_EQ(budget.maxBandwidthPerSecond(), 0u);
    // The fixture puts back only the clock, so the flags source is removed here.
    NetworkFlagsSource::install(nullptr);
}

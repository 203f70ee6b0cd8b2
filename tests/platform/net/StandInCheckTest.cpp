#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/SystemClock.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/net/SystemNetworkFlagsSource.h"
#include "support/foundation/ClockStandIn.h"
#include "support/net/NetworkFlagsStandIn.h"
#include "support/system/StandInCheck.h"

using namespace velora::platform;
using namespace velora::platform::net;
using velora::testsupport::ClockStandIn;
using velora::testsupport::NetworkFlagsStandIn;
using velora::testsupport::StandInCheck;

namespace {

void endThisTest(StandInCheck& check) { check.OnTestEnd(*testing::UnitTest::GetInstance()->current_test_info()); }

}  // namespace

// The check's failure is caught here; the check of the program itself then finds the defaults back.
TEST(StandInCheckTest, FailsATestThatLeavesAStandInAndPutsTheSystemsBack) {
    StandInCheck check({ClockStandIn::standIn(), NetworkFlagsStandIn::standIn()});
    ManualClock::install();
    EXPECT_NONFATAL_FAILURE(endThisTest(check), "its clock still installed");
    EXPECT_NE(dynamic_cast<SystemClock*>(&Clock::current()), nullptr);

    ManualNetworkFlagsSource::install(0);
    EXPECT_NONFATAL_FAILURE(endThisTest(check), "its network flags source still installed");
    EXPECT_NE(dynamic_cast<SystemNetworkFlagsSource*>(&NetworkFlagsSource::current()), nullptr);
}

TEST(StandInCheckTest, PassesATestThatPutTheSystemsBack) {
    StandInCheck check({ClockStandIn::standIn(), NetworkFlagsStandIn::standIn()});
    ManualClock::install();
    ManualNetworkFlagsSource::install(0);
    Clock::install(nullptr);
    NetworkFlagsSource::install(nullptr);
    endThisTest(check);
}

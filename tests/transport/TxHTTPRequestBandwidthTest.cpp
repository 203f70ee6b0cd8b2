// The shared bandwidth budget, timed by the manual clock.
#include <gtest/gtest.h>

#include "support/FreshBandwidthPeriod.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/RequestReportRecorder.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

constexpr std::uint32_t kWiFi = kReachabilityFlagReachable;
constexpr std::uint32_t kWWAN = kReachabilityFlagReachable | kReachabilityFlagIsWWAN;

class TxHTTPRequestBandwidthTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();

    void SetUp() override { startFreshBandwidthPeriod(*clock); }
    void TearDown() override {
        TxHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
        Clock::install(nullptr);
    }

    double secondsAfterPeriodEnd(TimePoint when) { return toSeconds(when - *TxHTTPRequest::bandwidthPeriodEnd()); }
};

}  // namespace

TEST_F(TxHTTPRequestBandwidthTest, OveruseIsPaidBackWithAPauseInProportion) {
    TxHTTPRequest::setMaxBandwidthPerSecond(1000);
    EXPECT_TRUE(TxHTTPRequest::isBandwidthThrottled());
    TxHTTPRequest::incrementBandwidthUsedInLastSecond(1500);
    TxHTTPRequest::measureBandwidthUsage();
    ASSERT_TRUE(TxHTTPRequest::throttleWakeUpDate());
    EXPECT_DOUBLE_EQ(secondsAfterPeriodEnd(*TxHTTPRequest::throttleWakeUpDate()), 0.5);
}

TEST_F(TxHTTPRequestBandwidthTest, UploadReadsTakeAQuarterOfTheLimitOrWhatIsLeft) {
    TxHTTPRequest::setMaxBandwidthPerSecond(1000);
    EXPECT_EQ(TxHTTPRequest::maxUploadReadLength(), 250u);
    TxHTTPRequest::incrementBandwidthUsedInLastSecond(800);
    EXPECT_EQ(TxHTTPRequest::maxUploadReadLength(), 200u);
    TxHTTPRequest::incrementBandwidthUsedInLastSecond(200);
    EXPECT_EQ(TxHTTPRequest::maxUploadReadLength(), 0u);
    EXPECT_EQ(TxHTTPRequest::throttleWakeUpDate(), TxHTTPRequest::bandwidthPeriodEnd());

    TxHTTPRequest::setMaxBandwidthPerSecond(0);
    startFreshBandwidthPeriod(*clock);
    EXPECT_EQ(TxHTTPRequest::maxUploadReadLength(), 0u);
    EXPECT_EQ(TxHTTPRequest::throttleWakeUpDate(), TxHTTPRequest::bandwidthPeriodEnd());
    EXPECT_FALSE(TxHTTPRequest::isBandwidthThrottled()) << "without a limit nothing pauses";
}

TEST_F(TxHTTPRequestBandwidthTest, APeriodWithoutTrafficEmptiesTheHistory) {
    TxHTTPRequest::incrementBandwidthUsedInLastSecond(300);
    clock->advanceSeconds(1.01);
    TxHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(TxHTTPRequest::averageBandwidthUsedPerSecond(), 300u);
    clock->advanceSeconds(1.01);
    TxHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(TxHTTPRequest::averageBandwidthUsedPerSecond(), 0u);
}

TEST_F(TxHTTPRequestBandwidthTest, TheCellularLimitFollowsReachabilityUntilTurnedOff) {
    auto network = ManualNetworkFlagsSource::install(kWWAN);
    TxHTTPRequest::setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(TxHTTPRequest::maxBandwidthPerSecond(), TxHTTPRequest::kWWANBandwidthLimit);
    EXPECT_TRUE(TxHTTPRequest::isBandwidthThrottled());

    network->setFlags(kWiFi);
    EXPECT_TRUE(RunLoop::main().runUntil([] { return !TxHTTPRequest::isBandwidthThrottled(); }, std::chrono::seconds(5)));
    network->setFlags(kWWAN);
    EXPECT_TRUE(RunLoop::main().runUntil([] { return TxHTTPRequest::isBandwidthThrottled(); }, std::chrono::seconds(5)));

    TxHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
    EXPECT_FALSE(TxHTTPRequest::isBandwidthThrottled());
    EXPECT_EQ(TxHTTPRequest::maxBandwidthPerSecond(), 0u);
    NetworkFlagsSource::install(nullptr);
}

TEST_F(TxHTTPRequestBandwidthTest, ThrottledTransfersTakeTheTimeTheirBudgetAllows) {
    // 4,000 bytes at 1,000 a second. A download gets the first thousand at
    // once and the rest after three pauses that end on status ticks (every
    // 0.25 s); an upload's bytes count twice, as read and as written.
    const std::string body(4000, 'x');
    struct Case {
        bool upload;
        double least;
        double most;
    } cases[] = {{false, 3.0, 5.0}, {true, 5.0, 11.0}};
    for (const auto& c : cases) {
        startFreshBandwidthPeriod(*clock);
        ScriptedHttpPeer peer([&](const RecordedRequest& request) {
            return ScriptedReply::withLength(200, c.upload ? std::to_string(request.body.size()) : body);
        });
        TxHTTPRequest::setMaxBandwidthPerSecond(1000);
        auto request = TxHTTPRequest::requestWithURL(Url::parse(peer.baseUrl() + "/"));
        if (c.upload) request->appendPostData(Bytes(body.begin(), body.end()));
        auto recorder = RequestReportRecorder::attach(*request);
        const TimePoint start = clock->now();
        request->startAsynchronous();
        while (recorder->reports() == 0 && toSeconds(clock->now() - start) < 20) {
            RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(30));
            if (recorder->reports() == 0) clock->advanceSeconds(0.25);
        }
        const double elapsed = toSeconds(clock->now() - start);
        ASSERT_EQ(recorder->finished, 1) << c.upload;
        EXPECT_EQ(request->responseString(), c.upload ? "4000" : body);
        EXPECT_GE(elapsed, c.least) << c.upload;
        EXPECT_LE(elapsed, c.most) << c.upload;
        TxHTTPRequest::setMaxBandwidthPerSecond(0);
    }
}

// Requests under the shared bandwidth budget, timed by the manual clock.
#include <gtest/gtest.h>

#include "support/transport/FreshBandwidthPeriod.h"
#include "support/foundation/QuietLoops.h"
#include "support/transport/QuietNetwork.h"
#include "support/transport/RequestReportRecorder.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

class TxHTTPRequestBandwidthTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();

    void SetUp() override { startFreshBandwidthPeriod(*clock); }
    void TearDown() override {
        TxHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
        QuietNetwork::passPlannedChecks(*clock);
        Clock::install(nullptr);
    }
};

}  // namespace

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
        // The clock moves on only while the transfer waits for its budget.
        const auto waitsForTheBudget = [&] {
            return QuietLoops::quiet({&TxHTTPRequest::threadForRequest()}) && !request->readStreamIsScheduled();
        };
        while (recorder->reports() == 0 && toSeconds(clock->now() - start) < 20) {
            RunLoop::main().runUntil([&] { return recorder->reports() > 0 || waitsForTheBudget(); }, std::chrono::seconds(20));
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

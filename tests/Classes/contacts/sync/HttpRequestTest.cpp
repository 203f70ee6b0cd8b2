/*
 * Drives HttpRequest against a local server and a closed port, and checks replies, flow cost,
 * failure flags, retries and the question shown to the user. Each request reports to the shared
 * Outcome while the main run loop is pumped, so a test starts a request, waits for an end or a
 * question, and then reads what was recorded. Alerts and the activity indicator belong to the
 * application, not to a request, so the tests check that they are gone at the end.
 */
#include "Classes/contacts/sync/HttpRequest.h"

#include <gtest/gtest.h>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "support/system/LoopbackPort.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/TestServer.h"

namespace velora::app {
namespace {

// Limit for a single wait; a wait that runs out returns false.
constexpr auto kHttpRequestPatience = std::chrono::seconds(30);

class Outcome : public HttpRequestDelegate {
public:
    std::vector<std::string> replies;
    std::vector<unsigned> failures;
    std::vector<std::int32_t> costs;
    void httpRequestFinish(const Bytes& reply) override { replies.emplace_back(reply.begin(), reply.end()); }
    void httpRequestFail(unsigned flag) override { failures.push_back(flag); }
    void httpRequestWithFlowCost(std::int32_t cost) override { costs.push_back(cost); }
    // A reported cost does not count as an end, and neither does a decline handled by its own
    // action, which leaves both lists empty.
    bool ended() const { return !replies.empty() || !failures.empty(); }
};

class HttpRequestTest : public ::testing::Test {
protected:
    testserver::TestServer server;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    void SetUp() override {
        for (const char* method : {"GET", "POST"}) {
            server.route(method, "/reply", [](const httplib::Request&, httplib::Response& response) {
                response.set_content("hello", "text/plain");
            });
        }
        server.route("POST", "/moved", [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", "/reply");
            response.set_content("a body that does not count", "text/plain");
        });
        // Announces a body of one byte, but the provider returns false and sends none. The
        // connection succeeds and the transfer then breaks, which gives a failure other than a
        // refused connection.
        server.route("GET", "/drop", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(1, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        });
        server.start();
    }
    void TearDown() override {
        // An alert left open would be seen by the next test and satisfy waitForQuestion at once.
        testsupport::dismissVisibleAlerts();
        server.stop();
    }

    std::shared_ptr<HttpRequest> request(const std::string& address) {
        auto made = std::make_shared<HttpRequest>(*Url::parse(address));
        // The delegate is whatever outcome holds at this moment, so a test that wants a fresh one
        // must replace it before calling request().
        made->setDelegate(outcome);
        return made;
    }
    // Nothing listens on an unused port, so connecting to it is refused.
    std::string closedAddress() { return "http://127.0.0.1:" + std::to_string(testsupport::LoopbackPort::unused()) + "/"; }
    bool waitForEnd() { return RunLoop::main().runUntil([&] { return outcome->ended(); }, kHttpRequestPatience); }
    static bool waitForQuestion() {
        return RunLoop::main().runUntil([] { return !UIAlertView::visibleAlerts().empty(); }, kHttpRequestPatience);
    }
};

TEST_F(HttpRequestTest, TheTimeOutIsCappedAtThirtySeconds) {
    // Pairs of the value asked for and the value kept: 10 and 30 stay as they are, 60 becomes 30.
    for (auto [asked, kept] : {std::pair{10.0, 10.0}, {30.0, 30.0}, {60.0, 30.0}}) {
        auto made = request(server.baseUrl() + "/reply");
        made->setTimeoutInterval(asked);
        made->start();
        EXPECT_EQ(made->timeoutInterval(), kept) << asked;
    }
}

TEST_F(HttpRequestTest, AReplyIsCountedWithTheRequestBodyAndTheActivityIndicatorShows) {
    auto made = request(server.baseUrl() + "/moved");
    made->setHTTPMethod("POST");
    made->setHTTPBody(Bytes(100, 'x'));
    made->start();
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(waitForEnd());
    // Redirected: only the last body counts.
    EXPECT_EQ(outcome->replies, std::vector<std::string>{"hello"});
    // 100 bytes of request body, a fixed 1024 and the 5 bytes of "hello" make 1129; the 26 bytes
    // of the redirect's own body are left out.
    EXPECT_EQ(outcome->costs, std::vector<std::int32_t>{100 + 1024 + 5});
    EXPECT_EQ(made->getflowCount(), 1129);
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
}

// A host that refuses the connection gives the flag 0, any other failure 1;
// with one try allowed the delegate hears it at once, without a question.
TEST_F(HttpRequestTest, OneTryFailsAtOnceWithTheFlagOfTheError) {
    // A limit of 0 behaves like 1: a single failure is reported and no question follows.
    for (auto [tries, address, flag] :
         {std::tuple{0, closedAddress(), 0u}, {1, closedAddress(), 0u}, {1, server.baseUrl() + "/drop", 1u}}) {
        outcome = std::make_shared<Outcome>();
        auto made = request(address);
        made->setTryMax(tries);
        // The question is configured all the same, so its absence below is due to the try limit
        // and not to missing texts.
        made->setTryAgainAlertView("again?", "取消", "确定");
        made->start();
        ASSERT_TRUE(waitForEnd()) << address;
        EXPECT_EQ(outcome->failures, std::vector<unsigned>{flag}) << address;
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    }
}

TEST_F(HttpRequestTest, TheQuestionRetriesOnceOrDeclines) {
    // One answer to the question, with the failure flags and the number of decline calls expected
    // after it.
    struct Row {
        const char* button;
        bool withDeclineAction;
        std::vector<unsigned> failures;
        int declines;
    };
    const Row rows[] = {
        // One more try, whose failure comes at once.
        {"确定", false, {0}, 0},
        // No decline action: the failure with the last error's flag.
        {"取消", false, {0}, 0},
        {"取消", true, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.button) + (row.withDeclineAction ? " with an action" : ""));
        outcome = std::make_shared<Outcome>();
        // Installed before the request is made, so the retry delay passes by advancing the clock
        // and not by real waiting.
        auto clock = ManualClock::install();
        auto made = request(closedAddress());
        made->setTryMax(2);
        made->setTryAgainAlertView("again?", "取消", "确定");
        int declines = 0;
        auto target = std::make_shared<int>(0);
        if (row.withDeclineAction) made->cancellWithSelector([&] { ++declines; }, target);
        made->start();
        // The clock may move only once the first try has failed and the retry is planned; a delay
        // that began after the advance would not be over.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return made->isWaitingToRetry(); }, kHttpRequestPatience));
        clock->advanceSeconds(HttpRequest::kRetryDelay);
        ASSERT_TRUE(waitForQuestion());
        Clock::install(nullptr);
        auto alert = UIAlertView::visibleAlerts().front();
        EXPECT_EQ(alert->title(), "温馨提示");
        EXPECT_EQ(alert->message(), "again?");
        // While the question is open the run is undecided, so the delegate must not have heard of
        // a failure yet.
        EXPECT_TRUE(outcome->failures.empty());
        alert->tapButtonWithTitle(row.button);
        // With a decline action the delegate hears nothing, so the wait also has to end on the
        // declines counter.
        RunLoop::main().runUntil([&] { return outcome->ended() || declines > 0; }, kHttpRequestPatience);
        // Lets outstanding exchanges finish first, so an unwanted extra try or a second callback
        // would show in the checks below.
        EXPECT_TRUE(testsupport::QuietNetwork::settleExchanges());
        EXPECT_EQ(outcome->failures, row.failures);
        EXPECT_EQ(declines, row.declines);
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        // Two tries come before the question. "确定" adds a third, beyond the limit of 2, and "取消"
        // adds none.
        EXPECT_EQ(made->tryCount(), std::string(row.button) == "确定" ? 3 : 2);
    }
}

}  // namespace
}  // namespace velora::app

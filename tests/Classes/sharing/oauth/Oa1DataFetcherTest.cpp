/*
 * Runs the asynchronous and the synchronous OAuth fetcher against a local HTTP server and checks
 * which delegate callback comes and what it carries. An asynchronous fetch reports while the test
 * pumps the main run loop; the synchronous one has reported by the time its call returns. A
 * Recorder turns the callbacks into counts and values in an Outcome, so a test first waits on a
 * count and then checks the rest.
 */
#include <gtest/gtest.h>

#include "Classes/sharing/oauth/Oa1AsynchronousDataFetcher.h"
#include "Classes/sharing/oauth/Oa1DataFetcher.h"
#include "platform/foundation/RunLoop.h"
#include "testserver/TestServer.h"

namespace velora::app {
namespace {

using testserver::TestServer;

// Limit for one pump of the run loop. The tests assert on the result, so a callback that never
// comes ends as a failure and not as a hang.
constexpr auto kFetchPatience = std::chrono::seconds(20);

struct Outcome {
    int finished = 0;
    int failed = 0;
    bool succeeded = false;
    int status = 0;
    std::string body;
    ErrorRef error;
};

// Records what a fetcher tells its delegate.
struct Recorder : std::enable_shared_from_this<Recorder> {
    Outcome outcome;
    Oa1FetchDelegate delegate() {
        // Both callbacks capture a bare this, so the weak pointer beside them is what tells a
        // fetcher whether the recorder still lives. It is empty unless a shared_ptr owns the
        // recorder, hence make_shared in the tests.
        return {weak_from_this(),
                [this](const Oa1ServiceTicket& ticket, const Bytes& data) {
                    ++outcome.finished;
                    outcome.succeeded = ticket.didSucceed();
                    // A ticket may have no response; the status is then 0, which no HTTP reply
                    // uses.
                    outcome.status = ticket.response() ? ticket.response()->statusCode() : 0;
                    outcome.body.assign(data.begin(), data.end());
                },
                [this](const Oa1ServiceTicket& ticket, const ErrorRef& error) {
                    ++outcome.failed;
                    outcome.succeeded = ticket.didSucceed();
                    outcome.error = error;
                }};
    }
};

class Oa1DataFetcherTest : public ::testing::Test {
protected:
    TestServer server;

    void SetUp() override {
        // Echoes the Authorization header, so the body shows whether the request was signed: an
        // unsigned one gives "auth=" with nothing after it.
        server.route("GET", "/ok", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("oauth_token=t&auth=" + request.get_header_value("Authorization"), "text/plain");
        });
        server.route("GET", "/refused", [](const httplib::Request&, httplib::Response& response) {
            response.status = 401;
            response.set_content("oauth_problem=signature_invalid", "text/plain");
        });
        server.start();
    }

    Oa1MutableURLRequestRef request(const std::string& path) {
        return std::make_shared<Oa1MutableURLRequest>(*Url::parse(server.baseUrl() + path), Oa1Consumer("k", "s"),
                                                      std::nullopt, std::nullopt, nullptr);
    }

    static bool pumpUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, kFetchPatience); }
};

TEST_F(Oa1DataFetcherTest, FinishesForEveryReplyAndSucceedsBelow400) {
    auto recorder = std::make_shared<Recorder>();
    // Dropped at once: the running fetch holds itself.
    Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(request("/ok"), recorder->delegate())->start();
    ASSERT_TRUE(pumpUntil([&] { return recorder->outcome.finished == 1; }));
    EXPECT_TRUE(recorder->outcome.succeeded);
    EXPECT_EQ(recorder->outcome.body, "oauth_token=t&auth=") << "the fetcher does not sign";

    auto refused = std::make_shared<Recorder>();
    Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(request("/refused"), refused->delegate())->start();
    // A 401 is still a complete reply, so it arrives through the finish callback with didSucceed()
    // false, and the failure count stays 0.
    ASSERT_TRUE(pumpUntil([&] { return refused->outcome.finished == 1; }));
    EXPECT_FALSE(refused->outcome.succeeded);
    EXPECT_EQ(refused->outcome.status, 401);
    EXPECT_EQ(refused->outcome.failed, 0);
}

TEST_F(Oa1DataFetcherTest, ConnectionFailureCancelAndAGoneDelegate) {
    auto recorder = std::make_shared<Recorder>();
    // Port 1 on the loopback address is expected to have no listener, so the connection fails
    // without needing an outside network.
    auto closed = std::make_shared<Oa1MutableURLRequest>(*Url::parse("http://127.0.0.1:1/none"), Oa1Consumer("k", "s"),
                                                         std::nullopt, std::nullopt, nullptr);
    Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(closed, recorder->delegate())->start();
    ASSERT_TRUE(pumpUntil([&] { return recorder->outcome.failed == 1; }));
    EXPECT_FALSE(recorder->outcome.succeeded);
    EXPECT_TRUE(recorder->outcome.error);

    auto cancelled = std::make_shared<Recorder>();
    auto fetcher = Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(request("/ok"), cancelled->delegate());
    fetcher->start();
    // Comes before the loop is pumped again, so no callback has been delivered yet and none may
    // follow.
    fetcher->cancel();
    auto gone = std::make_shared<Recorder>();
    auto orphan = Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(request("/ok"), gone->delegate());
    orphan->start();
    // Drops the only owning reference while the fetch runs. From here the captured this dangles,
    // and the fetcher must find the weak pointer expired before it calls back.
    gone.reset();
    auto last = std::make_shared<Recorder>();
    Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(request("/ok"), last->delegate())->start();
    // The cancelled and orphaned fetches report to nobody, so a third one, started last, gives the
    // wait an end. The orphan's data shows that its reply was still received.
    ASSERT_TRUE(pumpUntil([&] { return last->outcome.finished == 1 && orphan->responseData().size() > 0; }));
    EXPECT_EQ(cancelled->outcome.finished + cancelled->outcome.failed, 0);
}

TEST_F(Oa1DataFetcherTest, SynchronousFetchSignsAndReports) {
    auto recorder = std::make_shared<Recorder>();
    Oa1DataFetcher fetcher;
    // No pumping here: the counts are checked straight after the call. Unlike the asynchronous
    // fetcher, this one signs, so the echoed header is filled.
    fetcher.fetchDataWithRequest(request("/ok"), recorder->delegate());
    EXPECT_EQ(recorder->outcome.finished, 1);
    EXPECT_TRUE(recorder->outcome.succeeded);
    EXPECT_NE(recorder->outcome.body.find("auth=OAuth realm=\"\", oauth_consumer_key=\"k\""), std::string::npos)
        << recorder->outcome.body;

    auto failed = std::make_shared<Recorder>();
    auto closed = std::make_shared<Oa1MutableURLRequest>(*Url::parse("http://127.0.0.1:1/none"), Oa1Consumer("k", "s"),
                                                         std::nullopt, std::nullopt, nullptr);
    fetcher.fetchDataWithRequest(closed, failed->delegate());
    EXPECT_EQ(failed->outcome.failed, 1);
    EXPECT_TRUE(failed->outcome.error);
}

}  // namespace
}  // namespace velora::app

/*
 * Runs TxNetworkQueue mostly against scripted HTTP peers and checks what it starts, what it
 * reports and how it adds up progress. Requests join a suspended queue, go() lets them run, and
 * their reports reach the listener while pumpUntil() turns the main run loop. The peers record
 * what really arrived, so a test can compare the traffic with the reports. Some tests call the
 * queue's delegate methods directly and need no peer.
 */
#include "transport/TxNetworkQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "support/foundation/ExpectRaise.h"
#include "support/transport/QuietNetwork.h"
#include "support/transport/RequestReportRecorder.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

constexpr const char* kDidStart = "queueRequestStarted:";
constexpr const char* kDidFinish = "queueRequestFinished:";
constexpr const char* kDidFail = "queueRequestFailed:";
constexpr const char* kQueueDidFinish = "queueFinished:";
constexpr const char* kWillRedirect = "queueRequestWillRedirect:";

// Hears the selectors a queue sends, in order, on the main thread.
class QueueListener : public TxNetworkQueue::Delegate {
public:
    bool respondsToSelector(const std::string& selector) const override {
        // The queue-finished selector is missing here, yet the tests count it, so its delivery
        // does not depend on this answer.
        return selector == kDidStart || selector == kDidFinish || selector == kDidFail || selector == kWillRedirect;
    }
    void performSelector(const std::string& selector, TxHTTPRequest&, const Value&) override { note(selector); }
    void queueSelector(const std::string& selector, TxNetworkQueue&) override { note(selector); }
    int count(const std::string& selector) const {
        std::lock_guard guard(lock_);
        return static_cast<int>(std::count(heard_.begin(), heard_.end(), selector));
    }

private:
    void note(const std::string& selector) {
        std::lock_guard guard(lock_);
        heard_.push_back(selector);
    }
    mutable std::mutex lock_;
    std::vector<std::string> heard_;
};

class Indicator : public TxProgressDelegate {
public:
    void setProgress(float value) override { progress = value; }
    // Starts outside the range 0 to 1, so a test can tell an indicator that was set to 0 from one
    // that was never set.
    std::atomic<float> progress{-1};
};

struct TxNetworkQueueTest : ::testing::Test {
    TxNetworkQueueRef queue = TxNetworkQueue::queue();
    std::shared_ptr<QueueListener> listener = std::make_shared<QueueListener>();
    void SetUp() override {
        queue->setDelegate(listener);
        queue->setRequestDidStartSelector(kDidStart);
        queue->setRequestDidFinishSelector(kDidFinish);
        queue->setRequestDidFailSelector(kDidFail);
        queue->setQueueDidFinishSelector(kQueueDidFinish);
    }
    // Reports are delivered on the main thread, so waiting has to run its loop; merely sleeping
    // would hold them back. The wait is bounded by ten seconds, and callers check the result.
    bool pumpUntil(const std::function<bool()>& done) {
        return RunLoop::main().runUntil(done, std::chrono::seconds(10));
    }
    // Until each request the queue started has reached `peer`: one started
    // too many would reach it as well.
    bool startedRequestsArrived(ScriptedHttpPeer& peer) {
        // Takes a new snapshot of the operations at each poll. The comparison is >= because the
        // peer also remembers requests that are no longer executing. With nothing executing, it
        // holds at once as 0 >= 0.
        return pumpUntil([&] {
            const auto operations = queue->operations();
            const auto started = std::ranges::count_if(operations, [](const auto& operation) { return operation->isExecuting(); });
            return static_cast<long>(peer.recorder().requests().size()) >= started;
        });
    }
};

TEST_F(TxNetworkQueueTest, OnlyRequestsMayJoin) {
    auto plain = std::make_shared<Operation>();
    // The two ways in treat a plain operation differently: addOperation() raises, while
    // addHEADOperation() ignores it without raising. Both leave the counts at zero.
    expectRaise([&] { queue->addOperation(plain); }, TxNetworkQueue::kInvalidRequestException,
                TxNetworkQueue::kInvalidRequestReason);
    queue->addHEADOperation(plain);
    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_EQ(queue->requestsCount(), 0);
}

TEST_F(TxNetworkQueueTest, StartsSuspendedThenRunsFourAtATime) {
    // Stalled replies keep the running requests in their slots, so the last two of the six cannot
    // start by taking over a finished one's place.
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply().stall(); });
    for (int i = 0; i < 6; ++i) queue->addOperation(requestFor(peer.baseUrl() + "/" + std::to_string(i)));
    EXPECT_EQ(queue->requestsCount(), 6);
    EXPECT_EQ(queue->totalBytesToDownload(), 6u);
    EXPECT_EQ(queue->totalBytesToUpload(), 6u);
    EXPECT_TRUE(startedRequestsArrived(peer));
    EXPECT_EQ(peer.recorder().requests().size(), 0u);

    queue->go();
    EXPECT_TRUE(pumpUntil([&] { return peer.recorder().requests().size() == 4; }));
    // Four arrivals alone would not rule out a fifth request on its way. If one were executing,
    // this would wait for it to arrive, and the next check would then see five.
    EXPECT_TRUE(startedRequestsArrived(peer));
    EXPECT_EQ(peer.recorder().requests().size(), 4u);

    // The download total drops to zero at once, without the run loop, while the request count
    // falls only as the reports are delivered. The two requests that never started report a
    // failure too, which makes six, but the queue finishes once.
    queue->cancelAllOperations();
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
    EXPECT_TRUE(pumpUntil([&] { return queue->requestsCount() == 0; }));
    EXPECT_EQ(listener->count(kDidFail), 6);
    EXPECT_EQ(listener->count(kQueueDidFinish), 1);
}

TEST_F(TxNetworkQueueTest, OneFailureCancelsTheOthers) {
    ScriptedHttpPeer stalled([](const RecordedRequest&) { return ScriptedReply().stall(); });
    ScriptedHttpPeer broken([](const RecordedRequest&) { return ScriptedReply().close(); });
    queue->addOperation(requestFor(stalled.baseUrl() + "/a"));
    queue->addOperation(requestFor(stalled.baseUrl() + "/b"));
    queue->go();
    // Both stalled requests must be under way before the broken one joins, so that its failure has
    // running requests to cancel. The three failures are the broken request and the two cancelled
    // ones.
    EXPECT_TRUE(pumpUntil([&] { return stalled.recorder().requests().size() == 2; }));
    // The queue is already running, so this request starts without another go().
    queue->addOperation(requestFor(broken.baseUrl() + "/c"));
    EXPECT_TRUE(pumpUntil([&] { return listener->count(kQueueDidFinish) == 1; }));
    EXPECT_EQ(listener->count(kDidFail), 3);
    EXPECT_EQ(queue->requestsCount(), 0);
}

TEST_F(TxNetworkQueueTest, AFailureLeavesTheOthersWhenAskedTo) {
    ScriptedHttpPeer fine([](const RecordedRequest&) { return ScriptedReply::withLength(200, "ok"); });
    ScriptedHttpPeer broken([](const RecordedRequest&) { return ScriptedReply().close(); });
    queue->setShouldCancelAllRequestsOnFailure(false);
    // The failing request joins first, with the two good ones behind it. They must still finish,
    // giving one failure, two finishes and a single end of the queue.
    queue->addOperation(requestFor(broken.baseUrl() + "/x"));
    queue->addOperation(requestFor(fine.baseUrl() + "/y"));
    queue->addOperation(requestFor(fine.baseUrl() + "/z"));
    queue->go();
    EXPECT_TRUE(pumpUntil([&] { return listener->count(kQueueDidFinish) == 1; }));
    EXPECT_EQ(listener->count(kDidFail), 1);
    EXPECT_EQ(listener->count(kDidFinish), 2);
}

TEST_F(TxNetworkQueueTest, AccurateProgressMeasuresAGetFirstOnlyWhileSuspended) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "0123456789"); });
    queue->setShowAccurateProgress(true);
    auto early = requestFor(peer.baseUrl() + "/early");
    queue->addOperation(early);
    // One added GET makes two operations, because the queue puts a HEAD request in front of it.
    EXPECT_EQ(queue->operationCount(), 2u);
    queue->go();
    EXPECT_TRUE(pumpUntil([&] { return listener->count(kQueueDidFinish) == 1; }));
    auto requests = peer.recorder().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(listener->count(kDidFinish), 1);

    // The queue is no longer suspended, so this GET goes out without a HEAD: three requests in
    // all, not four. The queue also reports its end again, once for each time it runs empty.
    auto late = requestFor(peer.baseUrl() + "/late");
    queue->addOperation(late);
    EXPECT_TRUE(pumpUntil([&] { return listener->count(kQueueDidFinish) == 2; }));
    EXPECT_EQ(peer.recorder().requests().size(), 3u);
    EXPECT_EQ(peer.recorder().requests()[2].method, "GET");
}

// Without accurate progress each request is one unit in each direction.
TEST_F(TxNetworkQueueTest, EachFinishedRequestIsOneUnitOfTheDownloadIndicator) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        // Only the first request can finish. The other two stall, which holds the indicator at one
        // third instead of letting it run on to 1.
        return request.path == "/first" ? ScriptedReply::withLength(200, "0123456789") : ScriptedReply().stall();
    });
    auto download = std::make_shared<Indicator>();
    queue->setDownloadProgressDelegate(download);
    for (const char* path : {"/first", "/second", "/third"}) queue->addOperation(requestFor(peer.baseUrl() + path));
    queue->go();
    EXPECT_TRUE(pumpUntil([&] { return listener->count(kDidFinish) == 1; }));
    // The finish report and the indicator's update are waited for separately, so the test does not
    // rely on their arriving together.
    EXPECT_TRUE(pumpUntil([&] { return download->progress > 0; }));
    EXPECT_FLOAT_EQ(download->progress, 1.0f / 3.0f);
    // The body has ten bytes but counts as one unit, hence 1 of 3.
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 1u);
    EXPECT_EQ(queue->totalBytesToDownload(), 3u);
    queue->cancelAllOperations();
    EXPECT_TRUE(pumpUntil([&] { return queue->requestsCount() == 0; }));
}

// The HEAD request measures the download for its GET and reports nothing of
// its own; a compressed HEAD reply of 20 bytes is an empty gzip stream, so
// the download then counts as one unit.
TEST_F(TxNetworkQueueTest, AHEADRequestSizesItsDownloadInTheQueue) {
    struct Case {
        std::string body;
        bool compressed;
        std::uint64_t total;
        bool accurate;
    };
    const std::string twenty(20, 'z');
    for (const Case& c : {Case{"0123456789", false, 10, true}, Case{twenty, true, 1, false}, Case{twenty, false, 20, true}}) {
        // Names the failing case by a number: 10, 120 and 20 for the three cases in order.
        SCOPED_TRACE(c.body.size() + (c.compressed ? 100 : 0));
        // Each case gets its own queue and listener, because byte totals and heard selectors would
        // otherwise add up across cases.
        auto measured = TxNetworkQueue::queue();
        auto heard = std::make_shared<QueueListener>();
        measured->setDelegate(heard);
        measured->setRequestDidStartSelector(kDidStart);
        measured->setRequestDidFinishSelector(kDidFinish);
        measured->setShowAccurateProgress(true);
        auto download = std::make_shared<Indicator>();
        measured->setDownloadProgressDelegate(download);
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply::withLength(200, c.body); });
        auto request = requestFor(peer.baseUrl() + "/file");
        request->setAllowCompressedResponse(c.compressed);
        measured->addOperation(request);
        measured->go();
        EXPECT_TRUE(pumpUntil([&] { return heard->count(kDidFinish) == 1; }));
        // The end is 1 in each case: 10 of 10 bytes, 1 of 1 unit, and 20 of 20 bytes.
        EXPECT_TRUE(pumpUntil([&] { return download->progress == 1.0f; }));
        EXPECT_EQ(peer.recorder().requests().size(), 2u);
        EXPECT_EQ(heard->count(kDidStart), 1);
        EXPECT_EQ(measured->totalBytesToDownload(), c.total);
        EXPECT_EQ(measured->bytesDownloadedSoFar(), c.total);
        EXPECT_EQ(request->showAccurateProgress(), c.accurate);
        // The request still knows its real length of 20 bytes in the compressed case, where the
        // queue counts only one unit.
        EXPECT_EQ(request->contentLength(), c.body.size());
    }
}

// The HEAD request asks with exactly the headers its GET builds, also
// those the GET was given after it joined the queue.
TEST_F(TxNetworkQueueTest, AHEADRequestSendsTheHeadersOfItsDownload) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "0123456789"); });
    queue->setShowAccurateProgress(true);
    auto request = requestFor(peer.baseUrl() + "/file");
    request->setUserAgent("Velora-Test/2");
    queue->addOperation(request);
    // The HEAD request is already in the queue at this point, so headers copied when the GET
    // joined would lack this one.
    request->addRequestHeader("X-Late", "1");
    queue->go();
    EXPECT_TRUE(pumpUntil([&] { return listener->count(kQueueDidFinish) == 1; }));
    auto requests = peer.recorder().requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(requests[0].method, "HEAD");
    for (const char* name : {"User-Agent", "X-Late"}) {
        EXPECT_EQ(requests[0].header(name), requests[1].header(name)) << name;
    }
    EXPECT_EQ(requests[0].header("User-Agent"), "Velora-Test/2");
    EXPECT_EQ(requests[0].header("X-Late"), "1");
}

// A failed HEAD request is its download's failure: the download's delegate
// and the queue hear it once, for the download, which is never sent.
TEST_F(TxNetworkQueueTest, AFailedHEADRequestFailsItsDownload) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        // A GET would succeed here, so one sent by mistake would show up as a finished download as
        // well as in the peer's record.
        return request.method == "HEAD" ? ScriptedReply().close() : ScriptedReply::withLength(200, "0123456789");
    });
    queue->setShowAccurateProgress(true);
    auto request = requestFor(peer.baseUrl() + "/file");
    // Hears the reports of the download itself, while the fixture's listener hears those the queue
    // passes on. The failure must reach both exactly once.
    auto recorder = RequestReportRecorder::attach(*request);
    queue->addOperation(request);
    queue->go();
    EXPECT_TRUE(recorder->waitForEnd());
    EXPECT_TRUE(pumpUntil([&] { return request->isFinished(); }));
    // The counts are read only after this, so that a second report still on its way would be
    // noticed.
    QuietNetwork::settle();
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->finished, 0);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure);
    EXPECT_EQ(listener->count(kDidFail), 1);
    EXPECT_EQ(listener->count(kDidFinish), 0);
    EXPECT_EQ(listener->count(kQueueDidFinish), 1);
    EXPECT_EQ(queue->requestsCount(), 0);
    // Checks the method and not the number of requests, so the test makes no claim about how often
    // the HEAD was tried.
    for (const auto& sent : peer.recorder().requests()) EXPECT_EQ(sent.method, "HEAD");
}

// A download cancelled while its HEAD request runs has ended: the HEAD
// request's own failure later does not end it a second time.
TEST_F(TxNetworkQueueTest, AHEADRequestDoesNotFailADownloadThatAlreadyEnded) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply().stall(); });
    queue->setShowAccurateProgress(true);
    auto request = requestFor(peer.baseUrl() + "/file");
    queue->addOperation(request);
    queue->go();
    // The one request that arrived is the stalled HEAD, so the download is cancelled while it
    // still waits for its size.
    EXPECT_TRUE(pumpUntil([&] { return peer.recorder().count() == 1; }));
    request->cancel();
    EXPECT_TRUE(pumpUntil([&] { return listener->count(kDidFail) == 1; }));
    // Ends the stalled connection, which makes the HEAD request fail after its download has
    // already reported its own end.
    peer.stop();
    EXPECT_TRUE(pumpUntil([&] { return queue->operationCount() == 0; }));
    QuietNetwork::settle();
    EXPECT_EQ(listener->count(kDidFail), 1);
    EXPECT_EQ(listener->count(kQueueDidFinish), 1);
    EXPECT_EQ(queue->requestsCount(), 0);
    // The cancellation stays the recorded error; the later connection failure must not replace it.
    EXPECT_EQ(request->error()->code(), TxErrorCancelled);
}

TEST_F(TxNetworkQueueTest, ByteCountsDriveTheOverallIndicators) {
    auto download = std::make_shared<Indicator>();
    queue->setDownloadProgressDelegate(download);
    // Setting the delegate alone moves the indicator from its initial -1 to 0.
    EXPECT_TRUE(pumpUntil([&] { return download->progress == 0; }));
    // This request never joins the queue or goes out; it only serves as the argument of the
    // delegate calls.
    auto request = requestFor("http://example.test/");
    queue->requestIncrementDownloadSizeBy(*request, 400);
    queue->requestDidReceiveBytes(*request, 100);
    EXPECT_TRUE(pumpUntil([&] { return download->progress == 0.25f; }));
    // A negative amount takes progress back: 100 of 400 is 0.25, and after -50 it is 50 of 400, or
    // 0.125. Both fractions are exact in binary, so comparing floats with == works.
    queue->requestDidReceiveBytes(*request, -50);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 50u);
    EXPECT_TRUE(pumpUntil([&] { return download->progress == 0.125f; }));
}

TEST_F(TxNetworkQueueTest, ResetKeepsTheRedirectSelectorAndCopyKeepsTheSettings) {
    queue->setRequestWillRedirectSelector(kWillRedirect);
    queue->setShowAccurateProgress(true);
    queue->setShouldCancelAllRequestsOnFailure(false);
    queue->setUserInfo(Dict::make({{"job", Value("sync")}}));
    auto request = requestFor("http://example.test/");
    // Gives the queue a total to lose: the copy must start at 0 without it, and reset() must clear
    // it.
    queue->requestIncrementUploadSizeBy(*request, 7);
    EXPECT_TRUE(queue->respondsToSelector(TxHTTPRequestDelegate::kWillRedirectToURL));

    auto twin = queue->copy();
    EXPECT_EQ(twin->delegate(), listener);
    EXPECT_EQ(twin->requestDidFinishSelector(), kDidFinish);
    EXPECT_EQ(twin->requestWillRedirectSelector(), kWillRedirect);
    EXPECT_TRUE(twin->showAccurateProgress());
    EXPECT_FALSE(twin->shouldCancelAllRequestsOnFailure());
    EXPECT_EQ(twin->userInfo()->get("job").string(), "sync");
    // Compares references, not contents: the copy holds a dictionary of its own with the same
    // entries.
    EXPECT_NE(twin->userInfo(), queue->userInfo());
    EXPECT_EQ(twin->totalBytesToUpload(), 0u);
    EXPECT_TRUE(twin->isSuspended());

    // Running the queue first makes the suspended state after reset() a real change. The redirect
    // selector survives, but with the delegate gone the queue no longer answers for redirects.
    queue->go();
    queue->reset();
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_FALSE(queue->delegate());
    EXPECT_EQ(queue->requestDidFinishSelector(), "");
    EXPECT_EQ(queue->requestWillRedirectSelector(), kWillRedirect);
    EXPECT_EQ(queue->totalBytesToUpload(), 0u);
    EXPECT_FALSE(queue->respondsToSelector(TxHTTPRequestDelegate::kWillRedirectToURL));
}

// Asked for credentials only when its delegate answers; then it passes the question on.
TEST_F(TxNetworkQueueTest, CredentialQuestionsGoToADelegateThatAnswersThem) {
    EXPECT_FALSE(queue->respondsToSelector(TxHTTPRequestDelegate::kAuthenticationNeeded));
    // Answers for proxy credentials only, so the test can tell whether the queue asks its delegate
    // about each kind separately.
    struct Answerer : QueueListener {
        bool respondsToSelector(const std::string& selector) const override {
            return selector == kProxyAuthenticationNeeded || QueueListener::respondsToSelector(selector);
        }
        void proxyAuthenticationNeededForRequest(TxHTTPRequest& request) override {
            request.setProxyUsername("gate");
            ++asked;
        }
        int asked = 0;
    };
    auto answerer = std::make_shared<Answerer>();
    queue->setDelegate(answerer);
    EXPECT_FALSE(queue->respondsToSelector(TxHTTPRequestDelegate::kAuthenticationNeeded));
    EXPECT_TRUE(queue->respondsToSelector(TxHTTPRequestDelegate::kProxyAuthenticationNeeded));
    auto request = requestFor("http://example.test/");
    // The qualified name picks the base class's perform(), which turns the selector into a call on
    // the queue. The queue then hands the same request to its delegate, so the username set there
    // is visible here.
    queue->TxHTTPRequestDelegate::perform(TxHTTPRequestDelegate::kProxyAuthenticationNeeded, *request);
    EXPECT_EQ(answerer->asked, 1);
    EXPECT_EQ(request->proxyUsername(), "gate");
}

}  // namespace

// Reports delivered on the calling thread, in the order the parts hear them.
#include "transport/TxRequestReports.h"

#include <gtest/gtest.h>

#include "transport/TxHTTPRequest.h"

using namespace velora::transport;

namespace {

// Writes what it hears into a list shared with the other listener, each entry led by its own name,
// so a test can compare order and receiver in one go.
struct Listener : TxHTTPRequestDelegate {
    explicit Listener(std::vector<std::string>& heard, std::string name) : heard(heard), name(std::move(name)) {}
    // Adds the custom selector and body data to what the base class already answers for; without
    // this the reports would pass the listener by.
    bool respondsToSelector(const std::string& selector) const override {
        return selector == "custom:" || selector == kDidReceiveData || TxHTTPRequestDelegate::respondsToSelector(selector);
    }
    void requestFinished(TxHTTPRequest&) override { heard.push_back(name + " finished"); }
    void requestDidReceiveData(TxHTTPRequest&, const Bytes& data) override {
        heard.push_back(name + " data " + std::to_string(data.size()));
    }
    // Selectors chosen by the caller arrive here by name, not through the typed methods above,
    // which is how a test tells the two routes apart.
    void performSelector(const std::string& selector, TxHTTPRequest&, const Value&) override {
        heard.push_back(name + " " + selector);
    }
    std::vector<std::string>& heard;
    std::string name;
};

class TxRequestReportsTest : public ::testing::Test {
protected:
    // Declared first because both listeners hold a reference to it: members are destroyed in
    // reverse order, so the list outlives them. The request likewise comes before the reports
    // built on it.
    std::vector<std::string> heard;
    TxHTTPRequestRef request = TxHTTPRequest::requestWithURL(Url::parse("http://127.0.0.1/"));
    std::shared_ptr<Listener> delegate = std::make_shared<Listener>(heard, "delegate");
    std::shared_ptr<Listener> queue = std::make_shared<Listener>(heard, "queue");
    TxRequestReports reports{*request};

    void SetUp() override {
        reports.setDelegate(delegate);
        reports.setQueue(queue);
    }
};

}  // namespace

TEST_F(TxRequestReportsTest, TheDelegateHearsFirstThenTheClosureThenTheQueue) {
    reports.setCompletionBlock([&] { heard.push_back("closure finished"); });
    reports.finished();
    EXPECT_EQ(heard, (std::vector<std::string>{"delegate finished", "closure finished", "queue finished"}));
}

TEST_F(TxRequestReportsTest, TheCallersSelectorGoesToTheDelegateAndTheStandardOneToTheQueue) {
    // The custom selector replaces the standard call for the delegate, so "delegate finished" is
    // not heard. The queue is unaffected by it.
    reports.setDidFinishSelector("custom:");
    reports.finished();
    EXPECT_EQ(heard, (std::vector<std::string>{"delegate custom:", "queue finished"}));
}

TEST_F(TxRequestReportsTest, BodyBytesGoToADelegateThatTakesThemOrToAClosure) {
    EXPECT_TRUE(reports.delegateReceivesData());
    reports.receivedData(Bytes(3));
    EXPECT_EQ(heard, std::vector<std::string>{"delegate data 3"});

    // The queue is still set and its listener would answer for body data, yet it does not count as
    // a receiver. Body bytes need the delegate or a closure.
    reports.setDelegate({});
    EXPECT_FALSE(reports.delegateReceivesData()) << "the queue takes no body";
    reports.setDataReceivedBlock([](const Bytes&) {});
    EXPECT_TRUE(reports.delegateReceivesData());
}

// The request asks before it hops to the main thread with a start or a reply head.
TEST_F(TxRequestReportsTest, AStartOrReplyHeadIsHeardByAnyPartThatTakesIt) {
    // Answers for the finish alone, so it is present as a delegate but takes neither a start nor a
    // reply head.
    struct Declining : TxHTTPRequestDelegate {
        bool respondsToSelector(const std::string& selector) const override { return selector == kRequestFinished; }
    };
    auto declining = std::make_shared<Declining>();
    reports.setDelegate(declining);
    reports.setQueue(nullptr);
    EXPECT_FALSE(reports.hearsStart());
    EXPECT_FALSE(reports.hearsResponseHeaders());

    // A closure is enough by itself, even though the delegate still declines. Start and reply head
    // are asked about separately, so each needs its own closure.
    reports.setStartedBlock([] {});
    EXPECT_TRUE(reports.hearsStart());
    reports.setHeadersReceivedBlock([](const DictRef&) {});
    EXPECT_TRUE(reports.hearsResponseHeaders());

    // A new object without the closures set above, so a yes can come only from the queue.
    TxRequestReports withQueue{*request};
    withQueue.setDelegate(declining);
    withQueue.setQueue(queue);
    EXPECT_TRUE(withQueue.hearsStart());
    EXPECT_TRUE(withQueue.hearsResponseHeaders());

    TxRequestReports customSelector{*request};
    customSelector.setDelegate(delegate);
    // No queue or closure is set here, so the answer rests on the delegate being asked about
    // "custom:".
    customSelector.setDidStartSelector("custom:");
    EXPECT_TRUE(customSelector.hearsStart()) << "the delegate answers to the caller's selector";
}

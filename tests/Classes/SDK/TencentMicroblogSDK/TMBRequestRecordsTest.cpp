/*
 * Exercises the registry that ties each request to a target and a pair of operations. The first
 * test feeds it replies by hand, without connecting, and reads what the operations wrote; the
 * second connects real requests and cancels them by target. Both share a fixture whose two
 * recorders serve as the targets.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBRequestRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/system/SilentLoopbackServer.h"

namespace velora::app {
namespace {

TMBRequestRef requestTo(const std::string& address) {
    return TMBRequest::requestWithURLHttpMethod(address, "GET", nullptr, TMBRequest::kPostDataNone, nullptr, {});
}

// What reached one caller's operations.
struct RecordsHeard {
    std::vector<int> results;
    std::vector<int> errors;
};

class TMBRequestRecordsTest : public ::testing::Test {
protected:
    TMBRequestRecords records;
    std::shared_ptr<RecordsHeard> first = std::make_shared<RecordsHeard>();
    std::shared_ptr<RecordsHeard> second = std::make_shared<RecordsHeard>();

    void add(const TMBRequestRef& request, const std::shared_ptr<RecordsHeard>& heard) {
        // The operations hold a plain pointer, since a captured shared_ptr would keep the target
        // alive and a test could not end its life by resetting its own reference.
        RecordsHeard* into = heard.get();
        records.add(
            request, heard, [into](const Value& result) { into->results.push_back(result.intValue()); },
            [into](const ErrorRef& error) { into->errors.push_back(error->code()); });
    }
};

// A reply reaches the operations of its own request only, while their
// target lives; an operation may add requests as it runs.
TEST_F(TMBRequestRecordsTest, AReplyReachesItsOwnRequestsOperationsWhileTheirTargetLives) {
    const auto one = requestTo("http://127.0.0.1:9/one");
    const auto two = requestTo("http://127.0.0.1:9/two");
    add(one, first);
    add(two, second);
    records.succeed(*one, Value(1));
    records.fail(*two, std::make_shared<Error>("TCSDKError", 2));
    // This request was never added, so its 3 must appear in neither recorder.
    records.succeed(*requestTo("http://127.0.0.1:9/unknown"), Value(3));
    EXPECT_EQ(first->results, std::vector<int>{1});
    EXPECT_TRUE(first->errors.empty());
    EXPECT_TRUE(second->results.empty());
    EXPECT_EQ(second->errors, std::vector<int>{2});

    const auto adding = requestTo("http://127.0.0.1:9/adding");
    // Sixteen additions from inside a running operation give the registry's storage reason to
    // grow; the push after them still needs the closure's captures to be intact.
    records.add(adding, first, [&](const Value&) {
        for (int i = 0; i < 16; ++i) add(requestTo("http://127.0.0.1:9/more"), first);
        first->results.push_back(4);
    }, nullptr);
    records.succeed(*adding, Value());
    records.fail(*adding, std::make_shared<Error>("TCSDKError", 5));
    EXPECT_EQ(first->results, (std::vector<int>{1, 4}));
    EXPECT_TRUE(first->errors.empty()) << "an empty operation is skipped";

    // Were the operations of a gone target called, they would write into
    // freed memory.
    second.reset();
    records.succeed(*two, Value(6));
}

TEST_F(TMBRequestRecordsTest, StoppingOneTargetsRequestsLeavesTheOthersUnderWay) {
    // The checks need requests that stay unanswered until they are cancelled.
    testsupport::SilentLoopbackServer server;
    const auto one = requestTo(server.url());
    const auto two = requestTo(server.url());
    add(one, first);
    add(two, second);
    one->connect();
    two->connect();
    EXPECT_TRUE(records.hasUnderWayFor(first));
    EXPECT_TRUE(records.hasUnderWayFor(second));

    records.cancelFor(first);
    EXPECT_FALSE(records.hasUnderWayFor(first));
    EXPECT_TRUE(records.hasUnderWayFor(second));
    records.cancelFor(std::weak_ptr<void>());
    EXPECT_TRUE(records.hasUnderWayFor(second)) << "an empty target names no request";
    // Ends the remaining request too, so that neither is left running when the server goes out of
    // scope.
    records.cancelAll();
    EXPECT_FALSE(records.hasUnderWayFor(second));
}

}  // namespace
}  // namespace velora::app

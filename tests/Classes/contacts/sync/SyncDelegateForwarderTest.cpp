/*
 * Checks that calls made to a forwarder on a worker thread reach its delegate on the main thread,
 * and only once the main loop is drained. The delegate used here flattens each callback to a
 * string, so order and arguments are compared as one list. Workers are joined before draining,
 * which fixes what has been queued by then.
 */
#include "Classes/contacts/sync/SyncDelegateForwarder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "support/foundation/QuietLoops.h"

namespace velora::app {
namespace {

class Heard : public SyncNetworkEngineDelegate {
public:
    std::vector<std::string> calls;
    // Stays false after a single call off the main thread, since note() only ands into it.
    bool onMain = true;
    void note(std::string call) {
        onMain = onMain && RunLoop::isMainThread();
        calls.push_back(std::move(call));
    }
    void synContactSucess(const std::string& result) override { note("success " + result); }
    void synContactFail(std::int32_t code, const std::string& message) override {
        note("fail " + std::to_string(code) + " " + message);
    }
    void synProgress(float progress) override { note("progress " + std::to_string(static_cast<int>(progress * 100))); }
};

void drainMain() { testsupport::QuietLoops::settle(); }

TEST(SyncDelegateForwarderTest, BringsCallsToTheMainThreadWithTheLatestProgressOfATurn) {
    auto heard = std::make_shared<Heard>();
    auto forwarder = std::make_shared<SyncDelegateForwarder>(heard);
    std::thread([&] {
        for (float progress : {0.1f, 0.2f, 0.4f}) forwarder->synProgress(progress);
        forwarder->synContactSucess("add:1");
    }).join();
    EXPECT_TRUE(heard->calls.empty());
    drainMain();
    EXPECT_EQ(heard->calls, (std::vector<std::string>{"progress 40", "success add:1"}));
    EXPECT_TRUE(heard->onMain);
}

TEST(SyncDelegateForwarderTest, SaysNothingOnceDetachedOrWhenTheScreenHasGone) {
    auto heard = std::make_shared<Heard>();
    auto forwarder = std::make_shared<SyncDelegateForwarder>(heard);
    // The failure is sent before detach(), so detaching must also silence a call already on its
    // way.
    std::thread([&] { forwarder->synContactFail(-2, "isCancelled"); }).join();
    forwarder->detach();
    drainMain();
    EXPECT_TRUE(heard->calls.empty());

    auto gone = std::make_shared<SyncDelegateForwarder>(heard);
    // Expires only if neither the forwarder nor its pending call owns the delegate.
    std::weak_ptr<Heard> watched = heard;
    gone->synProgress(0.5f);
    heard.reset();
    drainMain();
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace velora::app

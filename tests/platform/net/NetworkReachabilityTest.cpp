/*
 * Checks that a reachability callback runs on the run loop it was scheduled with, and for changed
 * flags only. A ManualNetworkFlagsSource supplies the network state, so the test sets the flags
 * itself and waits on a promise for the worker thread to report back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopThread.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/net/NetworkReachability.h"

using namespace velora::platform;
using namespace velora::platform::net;

namespace {

class NetworkReachabilityTest : public ::testing::Test {
protected:
    // Declared before handle, because members are initialized in this order and the manual source
    // has to be installed when the handle is created.
    std::shared_ptr<ManualNetworkFlagsSource> network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
    std::shared_ptr<NetworkReachability> handle = NetworkReachability::createWithName("cloud.example");
    void TearDown() override { NetworkFlagsSource::install(nullptr); }
};

}  // namespace

TEST_F(NetworkReachabilityTest, CallbackRunsOnTheScheduledLoopWithNewFlagsOnly) {
    RunLoopThread worker("reachability");
    std::promise<std::pair<std::uint32_t, std::thread::id>> heard;
    std::atomic<int> calls{0};
    handle->setCallback([&](std::uint32_t flags) {
        // A promise can be set once and throws on a second set_value(), hence the count, which
        // also exposes extra calls at the end.
        if (calls++ == 0) heard.set_value({flags, std::this_thread::get_id()});
    });
    ASSERT_TRUE(handle->scheduleWithRunLoop(worker.runLoop(), RunLoop::kDefaultMode));
    // The handle already belongs to the worker's loop, so a second loop is refused.
    EXPECT_FALSE(handle->scheduleWithRunLoop(RunLoop::main(), RunLoop::kDefaultMode));

    network->setFlags(kReachabilityFlagReachable);  // unchanged: not heard
    network->setFlags(kReachabilityFlagReachable | kReachabilityFlagIsWWAN);
    auto future = heard.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto [flags, thread] = future.get();
    EXPECT_EQ(flags, kReachabilityFlagReachable | kReachabilityFlagIsWWAN);
    EXPECT_EQ(thread, worker.id());

    EXPECT_FALSE(handle->unscheduleFromRunLoop(RunLoop::main(), RunLoop::kDefaultMode));
    EXPECT_TRUE(handle->unscheduleFromRunLoop(worker.runLoop(), RunLoop::kDefaultMode));
    EXPECT_EQ(calls.load(), 1);
}

/*
 * Checks a counting semaphore from two sides. Eight queued jobs compete for three units while a
 * shared future keeps the holders inside, and a lone waiter first times out on an empty semaphore
 * and is then woken by another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"

using namespace velora::platform;

TEST(DispatchSemaphoreTest, NeverLetsMoreHoldersInThanItsValue) {
    DispatchSemaphore bound(3);
    std::atomic<int> holders{0};
    std::atomic<int> most{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto group = DispatchGroup::make();
    for (int i = 0; i < 8; ++i) {
        group->async(DispatchQueue::global(), [&] {
            bound.wait();
            int now = ++holders;
            int seen = most;
            // A failed exchange reloads seen, so the loop ends once this job's count is stored or
            // a count at least as large is there.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            released.wait();
            --holders;
            bound.signal();
        });
    }
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return holders == 3; }, std::chrono::seconds(10)));
    release.set_value();
    group->wait();
    EXPECT_EQ(most, 3);
}

TEST(DispatchSemaphoreTest, WaitTimesOutWithNoUnitAndWakesOnSignal) {
    DispatchSemaphore semaphore(0);
    EXPECT_FALSE(semaphore.wait(std::chrono::milliseconds(0)));
    std::thread signaller([&] { semaphore.signal(); });
    EXPECT_TRUE(semaphore.wait());
    signaller.join();
    // The single signal was used up by the wait above, so no unit is left.
    EXPECT_FALSE(semaphore.wait(std::chrono::milliseconds(0)));
}

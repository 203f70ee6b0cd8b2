/*
 * Checks the order, the identity and the lifetime of DispatchQueue work. Serial queues must run
 * one task after another, the global queue several at once. Tasks report through captured locals,
 * and the tests read these only after a sync(), a future or a group wait has shown that the task
 * ran.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <vector>

#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"

using namespace velora::platform;

TEST(DispatchQueueTest, SerialQueueRunsTasksOneAtATimeInOrder) {
    auto queue = DispatchQueue::makeSerial("test.serial");
    std::vector<int> order;  // unguarded on purpose: only the queue touches it
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            // The counter is 1 while one task runs alone; a second task inside would make it 2 and
            // set the flag for good.
            overlapped = overlapped || ++inside > 1;
            order.push_back(i);
            --inside;
        });
    }
    // An empty task queued behind the other 200: when it has run, they have too, and order can be
    // read from this thread.
    queue->sync([] {});
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST(DispatchQueueTest, CurrentLabelNamesTheQueueRunningTheCaller) {
    auto queue = DispatchQueue::makeSerial("cocoa.zlog");
    EXPECT_EQ(DispatchQueue::currentLabel(), "");
    std::promise<std::string> fromAsync;
    queue->async([&] { fromAsync.set_value(DispatchQueue::currentLabel()); });
    EXPECT_EQ(fromAsync.get_future().get(), "cocoa.zlog");

    std::string fromSync, fromGlobal;
    bool wasCurrent = false;
    queue->sync([&] {
        fromSync = DispatchQueue::currentLabel();
        wasCurrent = queue->isCurrent();
        // Called from inside the serial queue, so the label must change to that of the inner queue
        // for as long as this task runs.
        DispatchQueue::global(DispatchQueue::Priority::Low)->sync([&] { fromGlobal = DispatchQueue::currentLabel(); });
    });
    EXPECT_EQ(fromSync, "cocoa.zlog");
    EXPECT_TRUE(wasCurrent);
    EXPECT_EQ(fromGlobal, DispatchQueue::global(DispatchQueue::Priority::Low)->label());
    EXPECT_FALSE(queue->isCurrent());
}

TEST(DispatchQueueTest, SyncFromItsOwnQueueRunsInlineWhenAsked) {
    auto queue = DispatchQueue::makeSerial("test.reentry");
    std::vector<std::string> steps;
    queue->sync([&] {
        steps.push_back("outer");
        // The queue is busy with the outer task, so waiting for a turn on it would never end. Run
        // inline, the inner step comes before "after".
        queue->sync([&] { steps.push_back("inner"); }, DispatchQueue::WhenCurrent::RunInline);
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(DispatchQueueTest, GlobalQueueRunsTasksAtTheSameTime) {
    constexpr int kTasks = 4;
    // Opens when all four tasks have arrived. Were fewer than four run at once, those inside would
    // block, and the group wait would give up after 10 seconds.
    std::latch allInside(kTasks);
    auto group = DispatchGroup::make();
    for (int i = 0; i < kTasks; ++i) {
        // Returns only if every task is running at once.
        group->async(DispatchQueue::global(), [&] { allInside.arrive_and_wait(); });
    }
    EXPECT_TRUE(group->wait(std::chrono::seconds(10)));
}

TEST(DispatchQueueTest, PendingTasksKeepTheQueueAlive) {
    // Declared outside the block, so that it is still there for a task that runs after the test
    // has let go of the queue.
    std::promise<std::string> ran;
    {
        auto queue = DispatchQueue::makeSerial("test.dropped");
        queue->async([&] { ran.set_value(DispatchQueue::currentLabel()); });
    }
    EXPECT_EQ(ran.get_future().get(), "test.dropped");
}

// A crash test kills a forked writer: work given in the child must run
// although the parent's pool threads, idle at the fork, are not there.
TEST(DispatchQueueTest, WorkRunsInAChildForkedWhileThePoolHasIdleThreads) {
    auto queue = DispatchQueue::makeSerial("test.fork");
    // Puts the pool to use before the fork, so that the child inherits a state that speaks of
    // threads it does not have.
    queue->sync([] {});
    // The child makes a queue of its own and waits for one task on it. It leaves by _exit, which
    // skips the exit handlers inherited from the parent.
    EXPECT_EXIT(
        {
            alarm(60);  // a hang ends the child by SIGALRM, not the test run
            auto inChild = DispatchQueue::makeSerial("test.child");
            inChild->sync([] {});
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

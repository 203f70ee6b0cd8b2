/*
 * Checks how DispatchGroup counts work: enter() and leave() by hand, async() for tasks on a queue,
 * with wait() and notify() answering once nothing is inside. The tasks use locals by reference, so
 * each test waits for them before it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/foundation/DispatchGroup.h"

using namespace velora::platform;

TEST(DispatchGroupTest, WaitReturnsOnceEveryTaskOfTheGroupHasRun) {
    auto group = DispatchGroup::make();
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i) group->async(DispatchQueue::global(), [&] { ++ran; });
    EXPECT_TRUE(group->wait());
    EXPECT_EQ(ran, 50);
}

TEST(DispatchGroupTest, WaitTimesOutWhileWorkIsInside) {
    auto group = DispatchGroup::make();
    group->enter();
    group->enter();
    // A zero timeout only asks. Two enters need two leaves, so after the first leave the group is
    // still occupied.
    EXPECT_FALSE(group->wait(std::chrono::milliseconds(0)));
    group->leave();
    EXPECT_FALSE(group->wait(std::chrono::milliseconds(0)));
    group->leave();
    EXPECT_TRUE(group->wait(std::chrono::milliseconds(0)));
}

TEST(DispatchGroupTest, NotifyRunsOnItsQueueWhenTheGroupEmpties) {
    auto group = DispatchGroup::make();
    auto queue = DispatchQueue::makeSerial("test.notify");
    std::atomic<bool> left{false};
    std::promise<std::pair<bool, std::string>> notified;
    group->enter();
    group->notify(queue, [&] { notified.set_value({left.load(), DispatchQueue::currentLabel()}); });
    left = true;
    group->leave();
    EXPECT_EQ(notified.get_future().get(), std::make_pair(true, std::string("test.notify")));

    std::promise<void> onEmpty;
    // The group is already empty here, so the block must run without another leave(); otherwise
    // the wait below would never end.
    group->notify(queue, [&] { onEmpty.set_value(); });
    onEmpty.get_future().wait();
}

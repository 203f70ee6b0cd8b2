/*
 * Checks the order in which a timer queue hands out due timers, how a mode predicate narrows the
 * choice, and when invalidated timers are dropped. Timers are scheduled at offsets from kStart and
 * the current time is passed in by hand, so the tests do not wait for a clock. nextFireTime leaves
 * live timers queued, while takeDue removes the ones it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/TimerQueue.h"

using namespace velora::platform;

namespace {

const TimePoint kStart{};

TimerRef makeTimer() {
    return std::make_shared<Timer>(seconds(1), false, [](Timer&) {});
}

bool anyMode(const TimerQueue::Modes&) { return true; }

}  // namespace

TEST(TimerQueueTest, DueTimersComeEarliestFirstAndEqualDeadlinesInSchedulingOrder) {
    TimerQueue queue;
    std::vector<TimerRef> timers;
    // Indexes 1, 3 and 5 share offset 1, and 2 and 6 share offset 2. The order must therefore be
    // 1, 3, 5, 2, 6, 0, with index 4 left behind.
    const double offsets[] = {3, 1, 2, 1, 5, 1, 2};
    for (double offset : offsets) {
        timers.push_back(makeTimer());
        queue.schedule(kStart + seconds(offset), timers.back(), {"m"});
    }
    EXPECT_EQ(queue.nextFireTime(anyMode), kStart + seconds(1));
    // A deadline equal to the given time counts as due, so the timer at offset 3 is included.
    const auto due = queue.takeDue(kStart + seconds(3), anyMode);
    std::vector<TimerRef> order;
    for (const auto& scheduled : due) order.push_back(scheduled.timer);
    EXPECT_EQ(order, (std::vector<TimerRef>{timers[1], timers[3], timers[5], timers[2], timers[6], timers[0]}));
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.nextFireTime(anyMode), kStart + seconds(5));
}

TEST(TimerQueueTest, TimersOfOtherModesStayAndKeepTheirPlace) {
    TimerQueue queue;
    auto other = makeTimer(), mine = makeTimer(), laterOther = makeTimer();
    queue.schedule(kStart + seconds(1), other, {"other"});
    queue.schedule(kStart + seconds(2), mine, {"mine"});
    queue.schedule(kStart + seconds(1), laterOther, {"other"});
    auto inMine = [](const TimerQueue::Modes& modes) { return modes.front() == "mine"; };
    EXPECT_EQ(queue.nextFireTime(inMine), kStart + seconds(2));
    // The two "other" timers are due earlier, yet they must be passed over without being lost or
    // swapped.
    ASSERT_EQ(queue.takeDue(kStart + seconds(2), inMine).size(), 1u);
    const auto rest = queue.takeDue(kStart + seconds(2), anyMode);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].timer, other);
    EXPECT_EQ(rest[1].timer, laterOther);
}

// What an invalidated timer's action holds is released at the next look, not
// when its far-off fire time comes.
TEST(TimerQueueTest, InvalidatedTimersLeaveAtTheNextLook) {
    TimerQueue queue;
    auto held = std::make_shared<int>(0);
    auto far = std::make_shared<Timer>(seconds(3600), false, [held](Timer&) {});
    auto near = makeTimer();
    queue.schedule(kStart + seconds(3600), far, {"m"});
    queue.schedule(kStart + seconds(1), near, {"m"});
    far->invalidate();
    far.reset();
    // One count is the local pointer, the other the copy captured by the action. After far.reset()
    // the queue alone keeps that timer alive.
    EXPECT_EQ(held.use_count(), 2);
    EXPECT_EQ(queue.nextFireTime(anyMode), kStart + seconds(1));
    EXPECT_EQ(held.use_count(), 1);
    near->invalidate();
    EXPECT_EQ(queue.nextFireTime(anyMode), std::nullopt);
    EXPECT_EQ(queue.size(), 0u);
}

/*
 * Drives an operation queue through its rules: how many operations run at once, which waiting one
 * starts next and on which thread, and what cancelling, suspending or destroying the queue does to
 * them. Blocks run on worker threads, so they report through atomics, promises or a mutex, and
 * some are held on a promise until the test has looked. Where a start must be long over before the
 * work ends, a hand-written operation finishes only when told.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

using namespace velora::platform;

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// Waits by running the main run loop, for ten seconds at most, so a queue that stalls fails the
// test instead of hanging it.
bool eventually(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }

// How many operations run at once, and the most ever seen.
struct ConcurrencyMeter {
    std::atomic<int> now{0};
    std::atomic<int> most{0};

    // Raises the peak without a lock. A failed exchange reloads seen: with current at 3 and a peak
    // of 1, another thread storing 2 leads to a retry that stores 3, while one storing 4 ends the
    // loop.
    void enter() {
        int current = ++now;
        int seen = most;
        while (current > seen && !most.compare_exchange_weak(seen, current)) {
        }
    }
    void leave() { --now; }
};

// Works the way the transport's request does: start() only hands the work
// elsewhere, and whoever does it announces the end from its own thread.
class HandedOffOperation : public Operation {
public:
    bool isConcurrent() const override { return true; }
    bool isExecuting() const override { return inProgress_; }
    bool isFinished() const override { return done_; }

    // Returns with the operation still executing. The thread id is written before the promise is
    // set, so a test that has waited for the start can read it without a race.
    void start() override {
        startedOn = std::this_thread::get_id();
        inProgress_ = true;
        didChangeExecuting();
        started_.set_value();
    }
    // May be called once per operation, as a promise gives out its future a single time and throws
    // on a second request.
    void waitUntilStarted() { started_.get_future().wait(); }
    std::thread::id startedOn;
    // Answers the finishing thread.
    std::thread::id finishFromAnotherThread() {
        std::thread finisher([this] {
            // Each flag changes before its announcement, so whoever is notified and asks the
            // operation reads the new state.
            inProgress_ = false;
            didChangeExecuting();
            done_ = true;
            didChangeFinished();
        });
        // Read before join(), which leaves the thread object without an id. After the join the end
        // has been announced, so callers need no further wait for it.
        const std::thread::id finishing = finisher.get_id();
        finisher.join();
        return finishing;
    }

private:
    std::atomic<bool> inProgress_{false};
    std::atomic<bool> done_{false};
    std::promise<void> started_;
};

class OrderRecorder {
public:
    // The block writes through a bare pointer to the recorder, which therefore has to outlive
    // every run.
    OperationRef operation(const std::string& name, int priority) {
        auto operation = std::make_shared<BlockOperation>([this, name] {
            std::lock_guard lock(mutex_);
            order_.push_back(name);
        });
        operation->setQueuePriority(priority);
        return operation;
    }
    std::vector<std::string> order() {
        std::lock_guard lock(mutex_);
        return order_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> order_;
};

// A queue of width one, suspended while the test fills it.
class OperationQueueOrderTest : public ::testing::Test {
protected:
    OperationQueue queue;
    OrderRecorder recorder;

    // Unsuspended, the queue could start the first operation before the others were there to
    // compete with it; a wider one could let two blocks record in either order.
    OperationQueueOrderTest() {
        queue.setMaxConcurrentOperationCount(1);
        queue.setSuspended(true);
    }
};

}  // namespace

TEST(OperationQueueTest, NeverRunsMoreOperationsThanItsWidth) {
    const int processors = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const std::pair<int, int> widthsAndLimits[] = {
        {1, 1}, {3, 3}, {OperationQueue::kDefaultMaxConcurrentOperationCount, processors}};
    for (const auto& [width, widthLimit] : widthsAndLimits) {
        const int limit = widthLimit;
        SCOPED_TRACE(width);
        // Five more than can run at once, so some have to wait. With a limit of 3 there are 8: the
        // count expected is 3 before releases 0 to 5, then 2 and 1, as nothing is left to fill the
        // slots.
        const int total = limit + 5;
        OperationQueue queue;
        if (width != OperationQueue::kDefaultMaxConcurrentOperationCount) queue.setMaxConcurrentOperationCount(width);
        EXPECT_EQ(queue.maxConcurrentOperationCount(), width);
        ConcurrencyMeter meter;
        std::vector<std::promise<void>> releases(total);
        for (int i = 0; i < total; ++i) {
            queue.addOperationWithBlock([&meter, release = releases[i].get_future().share()] {
                meter.enter();
                release.wait();
                meter.leave();
            });
        }
        for (int i = 0; i < total; ++i) {
            ASSERT_TRUE(eventually([&] { return meter.now == std::min(limit, total - i); }));
            releases[i].set_value();  // operations start in the order added, so this one is running
        }
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(meter.most, limit);
        EXPECT_EQ(queue.operationCount(), 0u);
    }
}

// Priority counts only among operations that are ready: high and normal go first, then low, whose
// end frees the very high one depending on it, and that one still overtakes veryLow.
TEST_F(OperationQueueOrderTest, StartsTheReadyOperationOfHighestPriority) {
    auto low = recorder.operation("low", Operation::kQueuePriorityLow);
    auto high = recorder.operation("high", Operation::kQueuePriorityHigh);
    auto afterLow = recorder.operation("veryHigh after low", Operation::kQueuePriorityVeryHigh);
    auto normal = recorder.operation("normal", Operation::kQueuePriorityNormal);
    auto veryLow = recorder.operation("veryLow", Operation::kQueuePriorityVeryLow);
    afterLow->addDependency(low);
    for (const auto& operation : {low, high, afterLow, normal, veryLow}) queue.addOperation(operation);
    EXPECT_EQ(queue.operationCount(), 5u);

    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(recorder.order(), (std::vector<std::string>{"high", "normal", "low", "veryHigh after low", "veryLow"}));
}

TEST_F(OperationQueueOrderTest, ManyWaitingOperationsStartByPriorityThenOrderAdded) {
    const int priorities[] = {Operation::kQueuePriorityVeryLow, Operation::kQueuePriorityLow,
                              Operation::kQueuePriorityNormal, Operation::kQueuePriorityHigh,
                              Operation::kQueuePriorityVeryHigh};
    std::vector<std::pair<int, int>> expected;  // priority, then order added
    for (int i = 0; i < 300; ++i) {
        // Every group of five numbers gets each priority once, in an order that shifts between
        // groups: 0 to 4 pick the indices 0, 2, 4, 1, 3, and 5 to 9 pick 1, 3, 0, 2, 4.
        const int priority = priorities[(i * 7 + i / 5) % 5];
        queue.addOperation(recorder.operation(std::to_string(i), priority));
        // Negated, the highest priority comes first in an ascending sort, and equal ones fall back
        // to the number added: of the VeryHigh ones, 2 goes before 9.
        expected.emplace_back(-priority, i);
    }
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();

    std::ranges::sort(expected);
    std::vector<std::string> expectedOrder;
    for (const auto& [priority, added] : expected) expectedOrder.push_back(std::to_string(added));
    EXPECT_EQ(recorder.order(), expectedOrder);
}

TEST_F(OperationQueueOrderTest, ChangesAfterAddingReorderWhatWaits) {
    auto raised = recorder.operation("raised", Operation::kQueuePriorityLow);
    auto first = recorder.operation("first", Operation::kQueuePriorityNormal);
    auto gated = recorder.operation("gated", Operation::kQueuePriorityNormal);
    auto dependent = recorder.operation("dependent", Operation::kQueuePriorityNormal);
    auto dependency = recorder.operation("dependency", Operation::kQueuePriorityVeryLow);
    dependent->addDependency(dependency);
    for (const auto& operation : {raised, first, gated, dependent, dependency}) queue.addOperation(operation);
    raised->setQueuePriority(Operation::kQueuePriorityVeryHigh);
    // A dependency added while waiting; it is in no queue and runs only when told.
    auto gate = std::make_shared<BlockOperation>([] {});
    gated->addDependency(gate);

    queue.setSuspended(false);
    // Waiting for all to finish would not return here, as gated cannot run yet. The dependency,
    // though very low, goes before dependent, which is not ready until it ends.
    ASSERT_TRUE(eventually([&] { return queue.operationCount() == 1; }));
    EXPECT_EQ(recorder.order(), (std::vector<std::string>{"raised", "first", "dependency", "dependent"}));
    EXPECT_EQ(queue.operations(), std::vector<OperationRef>{gated});

    gate->start();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(recorder.order().back(), "gated");
}

TEST(OperationQueueTest, WaitsForADependencyInAnotherQueue) {
    OperationQueue first;
    OperationQueue second;
    auto dependency = std::make_shared<HandedOffOperation>();
    std::atomic<bool> dependencyWasFinished{false};
    auto dependent = std::make_shared<BlockOperation>([&] { dependencyWasFinished = dependency->isFinished(); });
    dependent->addDependency(dependency);

    // Goes in first, so its own queue has a free slot and must still hold it back for the other
    // queue's operation.
    second.addOperation(dependent);
    first.addOperation(dependency);
    dependency->waitUntilStarted();
    EXPECT_EQ(second.operationCount(), 1u);
    dependency->finishFromAnotherThread();

    dependent->waitUntilFinished();
    EXPECT_TRUE(dependencyWasFinished);
}

TEST(OperationQueueTest, ConcurrentOperationHoldsItsSlotUntilItAnnouncesItsEnd) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto handedOff = std::make_shared<HandedOffOperation>();
    std::atomic<bool> nextRan{false};
    std::atomic<bool> nextSawItFinished{false};
    queue.addOperation(handedOff);
    // The first operation's start() is over, yet it keeps the only slot, so this block runs after
    // the announced end and finds it finished.
    queue.addOperationWithBlock([&] {
        nextSawItFinished = handedOff->isFinished();
        nextRan = true;
    });

    handedOff->waitUntilStarted();
    EXPECT_TRUE(handedOff->isExecuting());
    EXPECT_EQ(queue.operations().front(), handedOff);

    handedOff->finishFromAnotherThread();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(nextRan);
    EXPECT_TRUE(nextSawItFinished);
}

// A concurrent operation only hands its work elsewhere: one that can start at
// once starts on the adding thread; one that waited for a slot, and every
// plain one, on a worker.
TEST(OperationQueueTest, OnlyAConcurrentOperationWithAFreeSlotStartsOnTheAddingThread) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto first = std::make_shared<HandedOffOperation>();
    auto waiting = std::make_shared<HandedOffOperation>();
    queue.addOperation(first);
    // Checked without waiting for the start: a start on this thread is over before addOperation()
    // returns.
    EXPECT_EQ(first->startedOn, std::this_thread::get_id());
    queue.addOperation(waiting);
    const std::thread::id finishing = first->finishFromAnotherThread();
    waiting->waitUntilStarted();
    EXPECT_NE(waiting->startedOn, std::this_thread::get_id());
    EXPECT_NE(waiting->startedOn, finishing);
    waiting->finishFromAnotherThread();

    std::promise<std::thread::id> plainRanOn;
    queue.addOperationWithBlock([&] { plainRanOn.set_value(std::this_thread::get_id()); });
    EXPECT_NE(plainRanOn.get_future().get(), std::this_thread::get_id());
}

TEST(OperationQueueTest, CancelAllOperationsFinishesWaitingOnesWithoutRunningThem) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::promise<void> release;
    std::atomic<bool> sawCancel{false};
    OperationRef running;
    // The block refers to the variable itself, because the pointer is still null when the block is
    // made; a copy taken then would stay null.
    running = std::make_shared<BlockOperation>([&, wait = release.get_future().share()] {
        wait.wait();
        sawCancel = running->isCancelled();
    });
    std::atomic<int> waitingRuns{0};
    queue.addOperation(running);
    for (int i = 0; i < 3; ++i) queue.addOperationWithBlock([&] { ++waitingRuns; });
    ASSERT_TRUE(eventually([&] { return running->isExecuting(); }));
    // Taken before the cancel, since finished operations leave the queue. It holds the running one
    // too, so the last loop expects all four to be cancelled and finished.
    auto waiting = queue.operations();

    queue.cancelAllOperations();
    release.set_value();
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(waitingRuns, 0);
    for (const auto& operation : waiting) EXPECT_TRUE(operation->isFinished() && operation->isCancelled());
}

TEST(OperationQueueTest, SuspendedQueueStartsWhatIsWaitingWhenResumed) {
    OperationQueue queue;
    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    std::atomic<int> runs{0};
    for (int i = 0; i < 4; ++i) queue.addOperationWithBlock([&] { ++runs; });
    auto waiting = queue.operations();
    // Suspension holds back the start but loses nothing: the operations stay listed until the
    // queue resumes.
    for (const auto& operation : waiting) EXPECT_FALSE(operation->isExecuting() || operation->isFinished());

    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs, 4);
}

TEST(OperationQueueTest, OperationFinishingAfterItsQueueIsGoneIsHarmless) {
    auto handedOff = std::make_shared<HandedOffOperation>();
    // Declared outside the scope, so a stray run would still write to live memory. The queue goes
    // away with its slot taken and this block waiting; the block is dropped, and the handed-off
    // operation announces its end later.
    std::atomic<bool> droppedRan{false};
    {
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation(handedOff);
        queue.addOperationWithBlock([&] { droppedRan = true; });
        handedOff->waitUntilStarted();
    }
    handedOff->finishFromAnotherThread();
    EXPECT_TRUE(handedOff->isFinished());
    EXPECT_FALSE(droppedRan);
}

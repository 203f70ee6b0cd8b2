/*
 * Starts operations by hand, without a queue, to pin down the life of a single one: what it
 * announces and in which order, what cancelling does before and after the end, when dependencies
 * make it ready, and when its completion block runs and is let go.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/BlockOperation.h"

using namespace velora::platform;

namespace {

using Change = Operation::Change;

}  // namespace

TEST(OperationTest, StartRunsMainAndAnnouncesEachChangeBeforeTheCompletionBlock) {
    int runs = 0;
    auto operation = std::make_shared<BlockOperation>([&] { ++runs; });
    std::vector<std::pair<Change, bool>> seen;  // the change and isExecuting() at the time
    operation->addObserver(this, [&](Operation& changed, Change change) { seen.emplace_back(change, changed.isExecuting()); });
    std::size_t noticesBeforeCompletion = 0;
    operation->setCompletionBlock([&] { noticesBeforeCompletion = seen.size(); });

    operation->start();

    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
    // One start() gives three notices: executing turns on before the block runs and off after it,
    // and finished comes last; the completion block finds all three already made.
    EXPECT_EQ(seen, (std::vector<std::pair<Change, bool>>{
                        {Change::Executing, true}, {Change::Executing, false}, {Change::Finished, false}}));
    EXPECT_EQ(noticesBeforeCompletion, 3u);
}

TEST(OperationTest, CancelledBeforeStartFinishesWithoutRunningMain) {
    bool ran = false;
    auto operation = std::make_shared<BlockOperation>([&] { ran = true; });
    operation->cancel();
    operation->start();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(operation->isFinished());
}

TEST(OperationTest, CancelAfterFinishChangesNothing) {
    auto operation = std::make_shared<BlockOperation>([] {});
    operation->start();
    operation->cancel();
    EXPECT_FALSE(operation->isCancelled());
}

TEST(OperationTest, ReadyOnceEveryDependencyFinishedOrWhenCancelled) {
    auto first = std::make_shared<BlockOperation>([] {});
    auto second = std::make_shared<BlockOperation>([] {});
    auto dependent = std::make_shared<BlockOperation>([] {});
    dependent->addDependency(first);
    dependent->addDependency(second);
    // A repeated dependency counts once, hence two from three calls.
    dependent->addDependency(first);
    EXPECT_EQ(dependent->dependencies().size(), 2u);
    int readyNotices = 0;
    dependent->addObserver(this, [&](Operation&, Change change) { readyNotices += change == Change::Ready; });

    EXPECT_FALSE(dependent->isReady());
    first->start();
    EXPECT_FALSE(dependent->isReady());
    // A Ready notice says that readiness may have changed, not that it holds: first has finished
    // and one notice came, while second still keeps the operation back.
    EXPECT_EQ(readyNotices, 1);
    dependent->removeDependency(second);
    EXPECT_TRUE(dependent->isReady());

    auto blocked = std::make_shared<BlockOperation>([] {});
    blocked->addDependency(std::make_shared<BlockOperation>([] {}));
    // Its dependency never runs; cancelling overrides that, so the operation can still be started
    // and finish.
    blocked->cancel();
    EXPECT_TRUE(blocked->isReady());
}

TEST(OperationTest, WaitUntilFinishedReturnsOnceAnotherThreadFinishedIt) {
    std::atomic<bool> ran{false};
    auto operation = std::make_shared<BlockOperation>([&] { ran = true; });
    std::thread runner([&] { operation->start(); });
    operation->waitUntilFinished();
    EXPECT_TRUE(ran);
    // The wait can return while start() is still on its way out, and destroying an unjoined thread
    // ends the program.
    runner.join();
}

TEST(OperationTest, CompletionBlockHoldingItsOperationIsReleasedAfterRunning) {
    std::weak_ptr<Operation> watcher;
    int completions = 0;
    {
        auto operation = std::make_shared<BlockOperation>([] {});
        // Operation and block hold each other here; unless the block is dropped after it has run,
        // the cycle outlives the scope and the watcher does not expire.
        operation->setCompletionBlock([operation, &completions] { ++completions; });
        watcher = operation;
        operation->start();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(watcher.expired());
}

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"

using namespace velora::platform;
using namespace velora::platform::ui;

class UIApplicationTest : public ::testing::Test {
protected:
    UIApplication& application = UIApplication::sharedApplication();
};

TEST_F(UIApplicationTest, BackgroundTasksAreOutstandingUntilEnded) {
    auto first = application.beginBackgroundTask(nullptr);
    auto second = application.beginBackgroundTask(nullptr);
    EXPECT_NE(first, UIBackgroundTaskInvalid);
    EXPECT_NE(second, UIBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 2u);

    application.endBackgroundTask(first);
    application.endBackgroundTask(first);
    application.endBackgroundTask(UIBackgroundTaskInvalid);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 1u);
    application.endBackgroundTask(second);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 0u);
}

TEST_F(UIApplicationTest, ExpiredTimeCallsEachHandlerOnceOnTheMainThread) {
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{true};
    UIBackgroundTaskIdentifier task = UIBackgroundTaskInvalid;
    std::thread network([&] {
        task = application.beginBackgroundTask([&] {
            onMain = onMain && RunLoop::isMainThread();
            ++calls;
            application.endBackgroundTask(task);
        });
        application.expireBackgroundTasks();
        application.expireBackgroundTasks();
    });
    network.join();
    EXPECT_EQ(calls, 0) << "the handler waits for the main run loop";
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 0u);
}

TEST_F(UIApplicationTest, TaskNotEndedByItsHandlerStaysOutstanding) {
    int calls = 0;
    auto task = application.beginBackgroundTask([&] { ++calls; });
    application.expireBackgroundTasks();
    EXPECT_EQ(calls, 1) << "called inline on the main thread";
    application.expireBackgroundTasks();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 1u);
    application.endBackgroundTask(task);
}

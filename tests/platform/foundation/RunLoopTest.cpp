#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopPasses.h"
#include "platform/foundation/RunLoopThread.h"

using namespace velora::platform;

class RunLoopTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    void TearDown() override { Clock::install(nullptr); }
};

TEST_F(RunLoopTest, TimersFireInOrderOfFireTimeUnderManualClock) {
    std::vector<std::string> fired;
    auto& loop = RunLoop::main();
    loop.performAfter(seconds(0.3), [&] { fired.push_back("0.3"); });
    loop.performAfter(seconds(0.1), [&] { fired.push_back("0.1"); });
    int ticks = 0;
    auto repeating = loop.addTimer(seconds(0.2), true, [&](Timer&) { fired.push_back("tick" + std::to_string(++ticks)); });

    const auto serveWhatIsDue = [&] { loop.runOnce(RunLoop::kDefaultMode, Duration::zero()); };
    serveWhatIsDue();
    EXPECT_TRUE(fired.empty());

    for (int step = 0; step < 5; ++step) {
        clock->advanceSeconds(0.1);
        serveWhatIsDue();
    }
    repeating->invalidate();
    clock->advanceSeconds(1);
    serveWhatIsDue();
    EXPECT_EQ(fired, (std::vector<std::string>{"0.1", "tick1", "0.3", "tick2"}));
}

TEST_F(RunLoopTest, TimersDueTogetherFireInTheOrderTheyWereAdded) {
    std::vector<int> fired;
    auto& loop = RunLoop::main();
    for (int i = 0; i < 20; ++i) loop.performAfter(seconds(i % 2 ? 0.2 : 0.1), [&fired, i] { fired.push_back(i); });
    clock->advanceSeconds(0.5);
    loop.runUntil([&] { return fired.size() == 20; }, std::chrono::seconds(1));
    EXPECT_EQ(fired, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
}

// A time reckoned before the clock jumped stays that time: the first task
// fires as soon as the loop looks, the second only when the clock reaches it.
TEST_F(RunLoopTest, PerformAtFiresAtItsClockTimeWhateverTheClockDidMeanwhile) {
    std::vector<std::string> fired;
    auto& loop = RunLoop::main();
    const TimePoint reckonedAt = clock->now();
    clock->advanceSeconds(1.0);
    loop.performAt(reckonedAt + seconds(0.5), [&] { fired.push_back("passed"); });
    loop.performAt(reckonedAt + seconds(1.5), [&] { fired.push_back("ahead"); });
    loop.runOnce(RunLoop::kDefaultMode, Duration::zero());
    EXPECT_EQ(fired, (std::vector<std::string>{"passed"}));
    clock->advanceSeconds(0.5);
    loop.runUntil([&] { return fired.size() == 2; }, std::chrono::seconds(1));
    EXPECT_EQ(fired, (std::vector<std::string>{"passed", "ahead"}));
}

TEST_F(RunLoopTest, TasksFromOtherThreadsRunOnMainInOrder) {
    std::vector<int> order;
    std::atomic<bool> allOnMain{true};
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            performOnMain([&, i] {
                allOnMain = allOnMain && RunLoop::isMainThread();
                order.push_back(i);
            });
        }
    });
    poster.join();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return order.size() == 100; }, std::chrono::seconds(5)));
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

// A loop is woken through its descriptor only while it waits: a post or a
// timer added from another thread at any moment must still be seen. The two
// threads hand a turn back and forth, so one lost wake-up stalls the game. A
// loop that polls before it sleeps plays too, and now and then the turn comes
// only after its polling has given up.
TEST_F(RunLoopTest, WorkAddedFromAnotherThreadAtAnyMomentWakesALoopThatWaits) {
    constexpr int kTurns = 4000;
    for (const Duration spin : {Duration::zero(), Duration(std::chrono::microseconds(200))}) {
        std::mutex mutex;
        std::condition_variable turnServed;
        int served = 0;
        const auto serve = [&] {
            std::lock_guard lock(mutex);
            ++served;
            turnServed.notify_one();
        };
        RunLoopThread worker("worker", spin);
        RunLoop& loop = worker.runLoop();
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (turn % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (turn % 2) {
                loop.post(serve);
            } else {
                loop.performAt(clock->now(), serve);
            }
            std::unique_lock lock(mutex);
            ASSERT_TRUE(turnServed.wait_for(lock, std::chrono::seconds(30), [&] { return served == turn; }))
                << turn << " spin " << spin.count();
        }
    }
}

// The thread's loop ends with the thread: a loop that stops the moment it is
// told must not be gone while the one telling it still wakes it.
TEST_F(RunLoopTest, ALoopThreadDestroyedAtOnceOutlivesItsStop) {
    for (int turn = 0; turn < 200; ++turn) {
        RunLoopThread worker("short-lived");
        std::promise<void> served;
        worker.runLoop().post([&] { served.set_value(); });
        served.get_future().wait();
    }
}

TEST_F(RunLoopTest, ALoopThatPollsBeforeSleepingSleepsWhenLeftAlone) {
    RunLoopThread worker("worker", std::chrono::microseconds(200));
    std::promise<clockid_t> cpuClock;
    worker.runLoop().post([&] {
        clockid_t clockId;
        pthread_getcpuclockid(pthread_self(), &clockId);
        cpuClock.set_value(clockId);
    });
    const clockid_t workerCpu = cpuClock.get_future().get();
    for (int turn = 0; turn < 20; ++turn) {  // quick turns: the loop polls between them
        std::promise<void> served;
        worker.runLoop().post([&] { served.set_value(); });
        served.get_future().wait();
    }
    const auto cpuTime = [&] {
        timespec now;
        clock_gettime(workerCpu, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const auto before = cpuTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(cpuTime() - before, std::chrono::milliseconds(20));
}

// What tests settle on: work is ready when a task or a timer come due waits
// for the mode, and a loop is idle only while it waits with none.
TEST_F(RunLoopTest, WorkReadyAndIdleTellWhetherALoopHasAnythingToDoNow) {
    RunLoop loop;
    loop.post([] {}, {"PrivateMode"});
    EXPECT_FALSE(loop.hasWorkReady()) << "another mode's task";
    EXPECT_TRUE(loop.hasWorkReady("PrivateMode"));
    loop.runOnce("PrivateMode", Duration::zero());
    loop.performAfter(seconds(1), [] {});
    EXPECT_FALSE(loop.hasWorkReady()) << "a timer not due yet";
    clock->advanceSeconds(1);
    EXPECT_TRUE(loop.hasWorkReady());
    loop.runOnce(RunLoop::kDefaultMode, Duration::zero());
    EXPECT_FALSE(loop.hasWorkReady());
    EXPECT_FALSE(loop.isIdle()) << "not waiting";

    RunLoopThread worker("worker");
    // Answers what it saw: a wake-up still in flight can take the loop out
    // of its wait for a moment, so a second look may differ.
    const auto becomesIdle = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (worker.runLoop().isIdle()) return true;
            std::this_thread::yield();
        }
        return false;
    };
    ASSERT_TRUE(becomesIdle());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    worker.runLoop().post([released] { released.wait(); });
    worker.runLoop().post([] {});
    EXPECT_FALSE(worker.runLoop().isIdle()) << "a task waits or runs";
    release.set_value();
    EXPECT_TRUE(becomesIdle());
    bool fired = false;
    worker.runLoop().performAfter(seconds(1), [&] { fired = true; });
    ASSERT_TRUE(becomesIdle()) << "waiting for a timer not due";
    clock->advanceSeconds(1);
    EXPECT_TRUE(becomesIdle());
    EXPECT_TRUE(fired) << "idle again only once the timer fired";
}

TEST_F(RunLoopTest, ModesSelectWhatRuns) {
    auto& loop = RunLoop::main();
    bool customRan = false, commonRan = false;
    loop.post([&] { customRan = true; }, {"PrivateMode"});
    loop.post([&] { commonRan = true; });
    loop.runUntil([&] { return commonRan; }, std::chrono::seconds(1));
    EXPECT_FALSE(customRan);
    loop.runUntil([&] { return customRan; }, std::chrono::seconds(1), "PrivateMode");
    EXPECT_TRUE(customRan);
}

TEST_F(RunLoopTest, RunLoopThreadServesFileDescriptorSources) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::atomic<int> received{0};
    {
        RunLoopThread network("network");
        network.runLoop().post([&] {
            auto& loop = RunLoop::current();
            loop.watch(pair[0], POLLIN, [&, fd = pair[0]](short) {
                char c;
                if (read(fd, &c, 1) == 1) received += c;
            });
        });
        char bytes[] = {1, 2, 3};
        ASSERT_EQ(write(pair[1], bytes, 3), 3);
        RunLoop::main().runUntil([&] { return received == 6; }, std::chrono::seconds(5));
    }
    EXPECT_EQ(received, 6);
    close(pair[0]);
    close(pair[1]);
}

// A readable and writable socket of a connected pair, closed with the test.
class SocketPair {
public:
    int ends[2];
    SocketPair() {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        EXPECT_EQ(write(ends[1], "x", 1), 1);
    }
    ~SocketPair() {
        close(ends[0]);
        close(ends[1]);
    }
};

TEST_F(RunLoopTest, SourcesSharingADescriptorHearOnlyTheirEventsInTheOrderWatched) {
    SocketPair pair;
    auto& loop = RunLoop::main();
    std::vector<std::pair<std::string, short>> heard;
    auto recordOnce = [&](std::string name) {
        return [&heard, name](short revents) {
            if (std::ranges::find(heard, name, &std::pair<std::string, short>::first) == heard.end()) {
                heard.emplace_back(name, revents);
            }
        };
    };
    const int writer = loop.watch(pair.ends[0], POLLOUT, recordOnce("writer"));
    const int reader = loop.watch(pair.ends[0], POLLIN, recordOnce("reader"));
    loop.runUntil([&] { return heard.size() == 2; }, std::chrono::seconds(5));
    loop.unwatch(writer);
    loop.unwatch(reader);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(std::string("writer"), static_cast<short>(POLLOUT)));
    EXPECT_EQ(heard[1], std::make_pair(std::string("reader"), static_cast<short>(POLLIN)));
}

TEST_F(RunLoopTest, SourcesOfAModeWaitForItAndCommonSourcesJoinAModeMadeCommon) {
    constexpr const char* kMode = "SourcesTestMode";
    SocketPair pair;
    // A loop of its own: the main loop keeps a common mode for good.
    RunLoop loop;
    int common = 0, own = 0;
    const int commonSource = loop.watch(pair.ends[0], POLLIN, [&](short) { ++common; });
    const int ownSource = loop.watch(pair.ends[0], POLLIN, [&](short) { ++own; }, {kMode});

    loop.runUntil([&] { return common > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(own, 0);
    common = 0;
    loop.runUntil([&] { return own > 0; }, std::chrono::seconds(5), kMode);
    EXPECT_GT(own, 0);
    EXPECT_EQ(common, 0);

    loop.addCommonMode(kMode);
    loop.runUntil([&] { return common > 0; }, std::chrono::seconds(5), kMode);
    EXPECT_GT(common, 0);
    loop.unwatch(commonSource);
    loop.unwatch(ownSource);
}

// The number of a descriptor closed while watched can come back for another
// file: letting go of the old source must not silence the new one.
TEST_F(RunLoopTest, ASourceOnAReusedDescriptorNumberOutlivesTheOldSource) {
    auto& loop = RunLoop::main();
    int stale[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stale), 0);
    const int number = stale[0];
    const int oldSource = loop.watch(number, POLLIN, [](short) {});
    loop.runOnce(RunLoop::kDefaultMode, Duration::zero());
    SocketPair fresh;
    close(stale[0]);
    close(stale[1]);
    ASSERT_EQ(dup3(fresh.ends[0], number, O_CLOEXEC), number);
    bool heard = false;
    const int newSource = loop.watch(number, POLLIN, [&](short) { heard = true; });
    loop.unwatch(oldSource);
    loop.runUntil([&] { return heard; }, std::chrono::seconds(5));
    EXPECT_TRUE(heard);
    loop.unwatch(newSource);
    close(number);
}

TEST_F(RunLoopTest, ARepeatingTimerThatFallsBehindFiresOnceThenKeepsOrShiftsItsSchedule) {
    auto& loop = RunLoop::main();
    auto serve = [&] { loop.runOnce(RunLoop::kDefaultMode, Duration::zero()); };
    int fired = 0;
    auto timer = loop.addTimer(seconds(1), true, [&](Timer&) { ++fired; });
    struct Step {
        double advance;
        int firedAfter;
    };
    const Step steps[] = {
        {1.2, 1},  // late by less than an interval: due again at 2.0
        {0.8, 2},  // 2.0
        {3.5, 3},  // 5.5: the firings due at 3, 4 and 5 come as one
        {0.9, 3},  // 6.4: the schedule moved to 6.5
        {0.1, 4},  // 6.5
    };
    for (const auto& step : steps) {
        clock->advanceSeconds(step.advance);
        serve();
        EXPECT_EQ(fired, step.firedAfter) << "after advancing " << step.advance;
    }
    timer->invalidate();
}

// What a pass worked counts its tasks and its sources' callbacks, never its
// wait for events.
TEST_F(RunLoopTest, APassObserverHearsWhatEachPassWorkedLeavingItsWaitOut) {
    using namespace std::chrono_literals;
    const auto busyFor = [](Duration spell) {
        const auto end = std::chrono::steady_clock::now() + spell;
        while (std::chrono::steady_clock::now() < end) {
        }
    };
    RunLoop loop;
    std::vector<Duration> heard;
    RunLoopPasses::observe([&](Duration worked) { heard.push_back(worked); });

    loop.post([&] { busyFor(20ms); });
    loop.runOnce(RunLoop::kDefaultMode, 0ms);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_GE(heard.back(), 20ms);

    loop.runOnce(RunLoop::kDefaultMode, 60ms);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_LT(heard.back(), 30ms) << "a pass that only waited worked next to nothing";

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int source = loop.watch(ends[0], POLLIN, [&](short) { busyFor(20ms); });
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    loop.runOnce(RunLoop::kDefaultMode, 60ms);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_GE(heard.back(), 20ms);
    loop.unwatch(source);
    close(ends[0]);
    close(ends[1]);

    RunLoopPasses::observe(nullptr);
    loop.runOnce(RunLoop::kDefaultMode, 0ms);
    EXPECT_EQ(heard.size(), 3u);
}

#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/EpollSet.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/TimerQueue.h"

namespace velora::platform {

using Task = std::function<void()>;

// The run loop of one thread: posted tasks, timers and file-descriptor sources,
// each registered for a set of modes; a loop running in a mode serves only
// what is registered for that mode (the common-modes marker stands for the
// default mode and every mode added with addCommonMode).
//
// post(), addTimer(), performAfter(), performAt(), wakeUp() and Timer::invalidate() may be
// called from any thread; the rest belongs to the loop's own thread. Tasks and timers run on that thread,
// one at a time, in the order they were posted or came due. Work added while
// the loop serves a batch waits for the next pass.
class RunLoop {
public:
    static constexpr const char* kDefaultMode = "kCFRunLoopDefaultMode";
    static constexpr const char* kCommonModes = "kCFRunLoopCommonModes";
    using Modes = std::vector<std::string>;

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The main thread's loop (the process's first thread).
    static RunLoop& main();
    // This thread's loop, made on first use.
    static RunLoop& current();
    static bool isMainThread();
    // Wakes every loop so it looks at its timers again (after a clock change).
    static void wakeAll();

    void post(Task task, Modes modes = {kCommonModes});
    TimerRef addTimer(Duration interval, bool repeats, Timer::Action action, Modes modes = {kCommonModes});
    TimerRef performAfter(Duration delay, Task task, Modes modes = {kCommonModes});
    // For a time worked out from an earlier reading of the clock: a delay
    // would count from a later one, and a manual clock may jump in between.
    TimerRef performAt(TimePoint when, Task task, Modes modes = {kCommonModes});

    // Calls `ready(revents)` on this loop when `events` (poll()'s bits), an
    // error or a hang-up come on fd; sources ready together are called in the
    // order they were watched. Unwatch before closing fd.
    int watch(int fd, short events, std::function<void(short)> ready, Modes modes = {kCommonModes});
    void unwatch(int id);

    void addCommonMode(const std::string& mode);

    // Serves one pass in `mode`: runs what is ready, or waits for something to
    // become ready, but never past `limit` of real time. False once stopped.
    bool runOnce(const std::string& mode = kDefaultMode, Duration limit = Duration::max());
    // Runs until stop().
    void run();
    void stop();
    // Runs in `mode` until the predicate holds or `timeout` of real time has
    // passed; answers the predicate. For tests and synchronous waits.
    bool runUntil(const std::function<bool()>& predicate, Duration timeout,
                  const std::string& mode = kDefaultMode);

    // Whether a posted task or a timer come due waits for the loop in `mode`.
    // Any thread may ask; tests use it to let the loops settle.
    bool hasWorkReady(const std::string& mode = kDefaultMode);
    // Whether the loop waits for events with no work ready in the mode it
    // waits in: what it does next comes from another thread or a descriptor.
    bool isIdle();

    const std::string& currentMode() const { return currentMode_; }
    void wakeUp();

    // Before it sleeps, the loop polls for up to `window` while its waits end
    // sooner than that: a thread woken from sleep starts tens of microseconds
    // late, which an exchange between two threads pays at every hop. A loop
    // left alone for longer goes back to sleeping at once. Zero (the default)
    // never polls.
    void setSpinBeforeSleeping(Duration window) { spinWindow_ = window; }

    // How many timer firings the loop has served so far: what wakes an idle
    // loop that nothing outside asks anything of. Any thread may ask.
    std::uint64_t timersFired() const { return timersFired_.load(); }

private:
    struct PostedTask {
        Task task;
        Modes modes;
    };
    struct FdSource {
        int fd;
        short events;
        std::function<void(short)> ready;
        Modes modes;
    };

    std::mutex mutex_;
    std::deque<PostedTask> tasks_;
    TimerQueue timers_;
    std::map<int, FdSource> sources_;
    std::unordered_map<int, std::vector<int>> sourcesOfFd_;
    // The watched descriptors of each mode the loop has waited in, so that a
    // wake-up costs what is ready, not every descriptor watched.
    std::map<std::string, std::unique_ptr<EpollSet>> readiness_;
    std::set<std::string> commonModes_{kDefaultMode};
    int nextSourceId_ = 1;
    int wakeFd_;
    std::atomic<bool> stopped_{false};
    // Set from before the loop looks at its work until its wait returns: only
    // then does work added under the mutex need the wake-up descriptor.
    std::atomic<bool> waiting_{false};
    // The mode of the latest wait, under mutex_.
    std::string waitingMode_;
    std::string currentMode_;
    Duration spinWindow_ = Duration::zero();
    bool lastWaitWasShort_ = false;
    std::atomic<std::uint64_t> timersFired_{0};

    void wakeUpIfWaiting();
    TimerRef schedule(TimePoint firstFire, std::shared_ptr<Timer> timer, Modes modes);
    bool inMode(const Modes& modes, const std::string& mode);
    bool hasWorkReadyLocked(const std::string& mode);
    bool runReadyTasks(const std::string& mode);
    bool fireDueTimers(const std::string& mode);
    void waitForEvents(const std::string& mode, Duration limit);
    EpollSet::Ready waitOn(EpollSet& readiness, Duration wait);
    EpollSet& readinessFor(const std::string& mode);
    void updateReadiness(int fd);
    void updateReadiness(EpollSet& readiness, const std::string& mode, int fd);
    std::optional<short> eventsInMode(int fd, const std::string& mode);
    void serveReady(const std::string& mode, const EpollSet::Ready& ready);
    void drainWakeFd();
};

// Runs `task` on the main thread: inline when already there, otherwise posted;
// with `wait`, returns only after the task has run.
void performOnMain(Task task, bool wait = false);

}  // namespace velora::platform

/*
 * Runs one thread's work in passes. runOnce() runs the ready tasks and due timers, waits on the
 * mode's epoll set, calls the ready descriptor sources and, if the pass had found nothing to do
 * before waiting, looks at tasks and timers once more. Other threads add work under mutex_ and
 * then write to an eventfd that is in every mode's set, but only if waiting_ says the loop may be
 * asleep. Callbacks are first collected under mutex_ and then called without it, because the mutex
 * is not recursive and they may post, schedule or unwatch themselves.
 */
#include "platform/foundation/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/foundation/RunLoopPasses.h"

namespace velora::platform {

namespace {

// Never destroyed: a worker thread's loop may end after exit handlers ran.
std::mutex& registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::set<RunLoop*>& loopRegistry() {
    static auto* loops = new std::set<RunLoop*>;
    return *loops;
}

// How long this thread's loop last waited for events, for RunLoopPasses.
thread_local Duration lastWaitSpent = Duration::zero();

// Rounds up, so that a wait of 0.3 ms becomes 1 and not 0, which would make the loop spin until
// the time comes. Duration::max() means no time limit. Other waits are cut to a day, which fits an
// int; the loop then just makes an extra pass and waits again.
int pollTimeoutMs(Duration wait) {
    if (wait == Duration::max()) return -1;
    if (wait <= Duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000));
}

}  // namespace

// Non-blocking, so that draining an already empty counter returns at once instead of hanging the
// loop. The loop is registered only after the descriptor is known to be good, as wakeAll() writes
// to every registered loop.
RunLoop::RunLoop() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0) throw std::runtime_error("RunLoop: eventfd failed");
    std::lock_guard lock(registryMutex());
    loopRegistry().insert(this);
}

RunLoop::~RunLoop() {
    {
        // Leaves the registry before the descriptor is closed: wakeAll() holds this lock while it
        // writes, so it cannot reach a loop that is going away.
        std::lock_guard lock(registryMutex());
        loopRegistry().erase(this);
    }
    // A thread's loop ends with the thread, which a stop may end before the
    // stop is done waking it.
    std::lock_guard stopping(mutex_);
    close(wakeFd_);
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // never destroyed: threads may post to it until exit
    return *loop;
}

RunLoop& RunLoop::current() {
    // The first thread must get the same loop that other threads post to through main(), not a
    // thread-local one of its own.
    if (isMainThread()) return main();
    thread_local std::unique_ptr<RunLoop> loop = std::make_unique<RunLoop>();
    return *loop;
}

// On Linux the first thread's id equals the process id.
bool RunLoop::isMainThread() { return gettid() == getpid(); }

void RunLoop::wakeAll() {
    std::lock_guard lock(registryMutex());
    for (RunLoop* loop : loopRegistry()) loop->wakeUp();
}

// Adds one to the eventfd counter, so several wake-ups before a drain end only one wait. A failed
// write on a full counter does no harm, since the descriptor is readable already.
void RunLoop::wakeUp() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

// A loop busy with its work sees what was added before it next waits; a
// write per post would cost a system call and a wasted turn each.
void RunLoop::wakeUpIfWaiting() {
    if (waiting_.load()) wakeUp();
}

void RunLoop::drainWakeFd() {
    std::uint64_t count;  // one read takes the whole counter
    [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
}

void RunLoop::post(Task task, Modes modes) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({std::move(task), std::move(modes)});
    }
    // Read after the push: either the loop looks at tasks_ later and finds the task, or it has
    // looked already and had set the flag before. Writing outside the lock spares the woken thread
    // from blocking on mutex_.
    wakeUpIfWaiting();
}

TimerRef RunLoop::addTimer(Duration interval, bool repeats, Timer::Action action, Modes modes) {
    return schedule(Clock::current().now() + interval, std::make_shared<Timer>(interval, repeats, std::move(action)),
                    std::move(modes));
}

TimerRef RunLoop::performAfter(Duration delay, Task task, Modes modes) {
    return addTimer(delay, false, [task = std::move(task)](Timer&) { task(); }, std::move(modes));
}

// The interval is zero because `when` is absolute and a timer that does not repeat has no use for
// one here.
TimerRef RunLoop::performAt(TimePoint when, Task task, Modes modes) {
    return schedule(when, std::make_shared<Timer>(Duration::zero(), false, [task = std::move(task)](Timer&) { task(); }),
                    std::move(modes));
}

TimerRef RunLoop::schedule(TimePoint firstFire, std::shared_ptr<Timer> timer, Modes modes) {
    {
        std::lock_guard lock(mutex_);
        timers_.schedule(firstFire, timer, std::move(modes));
    }
    wakeUpIfWaiting();
    return timer;
}

// Several sources may share a descriptor, each with its own id, events and modes. Ids only grow,
// and serveReady() relies on that for its calling order.
int RunLoop::watch(int fd, short events, std::function<void(short)> ready, Modes modes) {
    int id;
    {
        std::lock_guard lock(mutex_);
        id = nextSourceId_++;
        sources_.emplace(id, FdSource{fd, events, std::move(ready), std::move(modes)});
        sourcesOfFd_[fd].push_back(id);
        updateReadiness(fd);
    }
    wakeUpIfWaiting();
    return id;
}

void RunLoop::unwatch(int id) {
    std::lock_guard lock(mutex_);
    auto source = sources_.find(id);
    // An unknown or already removed id is ignored, so unwatching twice is harmless.
    if (source == sources_.end()) return;
    const int fd = source->second.fd;
    sources_.erase(source);
    auto sharing = sourcesOfFd_.find(fd);
    // The id must leave this list together with its source, before readiness is worked out again:
    // eventsInMode() looks up every listed id with at(), which throws for a missing one.
    std::erase(sharing->second, id);
    if (sharing->second.empty()) sourcesOfFd_.erase(sharing);
    updateReadiness(fd);
}

void RunLoop::addCommonMode(const std::string& mode) {
    std::lock_guard lock(mutex_);
    commonModes_.insert(mode);
    auto readiness = readiness_.find(mode);
    // A mode the loop has not waited in yet has no set to correct; readinessFor() will build it
    // with the new common mode already counted.
    if (readiness == readiness_.end()) return;
    for (const auto& [fd, ids] : sourcesOfFd_) updateReadiness(*readiness->second, mode, fd);
}

// The following four under mutex_.
EpollSet& RunLoop::readinessFor(const std::string& mode) {
    auto& readiness = readiness_[mode];
    if (readiness) return *readiness;
    readiness = std::make_unique<EpollSet>();
    // The wake-up descriptor goes into every set, so that wakeUp() ends a wait in whatever mode it
    // happens.
    readiness->set(wakeFd_, POLLIN);
    for (const auto& [fd, ids] : sourcesOfFd_) updateReadiness(*readiness, mode, fd);
    return *readiness;
}

void RunLoop::updateReadiness(int fd) {
    for (auto& [mode, readiness] : readiness_) updateReadiness(*readiness, mode, fd);
}

void RunLoop::updateReadiness(EpollSet& readiness, const std::string& mode, int fd) {
    if (auto events = eventsInMode(fd, mode)) {
        readiness.set(fd, *events);
    } else {
        readiness.remove(fd);
    }
}

// What the sources of `mode` on fd wait for together; none without such a source.
std::optional<short> RunLoop::eventsInMode(int fd, const std::string& mode) {
    auto sharing = sourcesOfFd_.find(fd);
    if (sharing == sourcesOfFd_.end()) return std::nullopt;
    // Joins the events of all matching sources, since a descriptor has one entry in a set: one
    // source on POLLIN and one on POLLOUT give both bits. An empty result differs from 0, because
    // a source that asks for no events is still told of errors and hang-ups.
    std::optional<short> events;
    for (int id : sharing->second) {
        const FdSource& source = sources_.at(id);
        if (inMode(source.modes, mode)) events = static_cast<short>(events.value_or(0) | source.events);
    }
    return events;
}

// Needs mutex_ held, as it reads commonModes_. An empty list of modes matches nothing, so work
// registered that way is not served.
bool RunLoop::inMode(const Modes& modes, const std::string& mode) {
    for (const auto& m : modes) {
        if (m == mode || (m == kCommonModes && commonModes_.count(mode))) return true;
    }
    return false;
}

bool RunLoop::runReadyTasks(const std::string& mode) {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        // Takes the matching tasks and leaves the rest in their order: of A (this mode), B
        // (another) and C (this mode), A and C run and B stays. The batch is local, so a task that
        // runs the loop again does not see the batch's remaining tasks; they follow when it
        // returns.
        for (auto it = tasks_.begin(); it != tasks_.end();) {
            if (inMode(it->modes, mode)) {
                batch.push_back(std::move(it->task));
                it = tasks_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& task : batch) task();
    return !batch.empty();
}

bool RunLoop::fireDueTimers(const std::string& mode) {
    std::vector<TimerQueue::Scheduled> due;
    {
        std::lock_guard lock(mutex_);
        due = timers_.takeDue(Clock::current().now(), [&](const Modes& modes) { return inMode(modes, mode); });
    }
    for (auto& scheduled : due) {
        Timer& timer = *scheduled.timer;
        // An earlier timer of the same batch may have invalidated this one after it was taken from
        // the queue.
        if (!timer.isValid()) continue;
        ++timersFired_;
        timer.action_(timer);
        if (!timer.repeats_) {
            timer.invalidate();
            continue;
        }
        if (!timer.isValid()) continue;
        // Counts from the planned time, not from now, so that small delays do not add up. With
        // interval 10 and a firing planned for 100, an action that ends at 103 gives 110. One that
        // ends at 125 has missed 110 and 120; these are dropped and the next firing is at 135.
        TimePoint next = scheduled.fireTime + timer.interval_;
        TimePoint later = Clock::current().now();
        if (next <= later) next = later + timer.interval_;
        std::lock_guard lock(mutex_);
        timers_.schedule(next, std::move(scheduled.timer), std::move(scheduled.modes));
    }
    // True even if every timer taken had been invalidated; runOnce() then merely polls instead of
    // waiting.
    return !due.empty();
}

void RunLoop::waitForEvents(const std::string& mode, Duration limit) {
    Duration wait = limit;
    EpollSet* readiness;
    {
        std::lock_guard lock(mutex_);
        if (waitingMode_ != mode) waitingMode_ = mode;
        // Set with the mode under the lock: isIdle judges tasks by the mode, and
        // a post after this section sees the flag and wakes the wait.
        waiting_ = true;
        // The pointer stays good after the lock is released: sets are held by unique_ptr and are
        // not removed from the map while the loop lives.
        readiness = &readinessFor(mode);
        for (const auto& task : tasks_) {
            if (inMode(task.modes, mode)) wait = Duration::zero();
        }
        if (auto next = timers_.nextFireTime([&](const Modes& modes) { return inMode(modes, mode); })) {
            // Timers keep the time of Clock, which may be a manual one, while the wait needs real
            // time.
            wait = std::min(wait, Clock::current().realWaitUntil(*next));
        }
    }
    const auto waitStarted = std::chrono::steady_clock::now();
    const EpollSet::Ready ready = waitOn(*readiness, wait);
    lastWaitSpent = std::chrono::steady_clock::now() - waitStarted;
    // Cleared before the sources are called, so what they post costs no wake-up write; the loop
    // looks at its tasks again before it next sleeps.
    waiting_ = false;
    serveReady(mode, ready);
}

EpollSet::Ready RunLoop::waitOn(EpollSet& readiness, Duration wait) {
    if (spinWindow_ == Duration::zero() || wait == Duration::zero()) return readiness.wait(pollTimeoutMs(wait));
    const auto started = std::chrono::steady_clock::now();
    EpollSet::Ready ready;
    // Polls only if the previous wait was short, so the first wait sleeps. The polling ends at the
    // window or at the wait's own limit, whichever comes first.
    if (lastWaitWasShort_) {
        const auto spinEnd = started + std::min(spinWindow_, wait);
        do {
            ready = readiness.wait(0);
        } while (ready.empty() && std::chrono::steady_clock::now() < spinEnd);
    }
    if (ready.empty()) {
        const Duration spent = std::chrono::steady_clock::now() - started;
        // The time already spent polling comes off the wait. An unlimited wait is passed on
        // untouched, because subtracting from it would turn it into a limited one.
        ready = readiness.wait(pollTimeoutMs(wait == Duration::max() ? wait : std::max(wait - spent, Duration::zero())));
    }
    // Measured over polling and sleep together. With a window of 50 microseconds, an event after
    // 30 lets the next wait poll, while one after 2000 sends it straight to sleep.
    lastWaitWasShort_ = std::chrono::steady_clock::now() - started < spinWindow_;
    return ready;
}

void RunLoop::serveReady(const std::string& mode, const EpollSet::Ready& ready) {
    // Source id and what came for it; ids rise in the order watched.
    std::vector<std::pair<int, short>> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [fd, revents] : ready) {
            auto sharing = sourcesOfFd_.find(fd);
            if (sharing == sourcesOfFd_.end()) continue;
            for (int id : sharing->second) {
                const FdSource& source = sources_.at(id);
                // Each source gets only the bits it asked for, plus errors and hang-ups, which
                // epoll reports unasked. If only POLLIN came, a source on the same descriptor that
                // waits for POLLOUT is not called.
                const short mine = static_cast<short>(revents & (source.events | POLLERR | POLLHUP | POLLNVAL));
                if (mine && inMode(source.modes, mode)) due.emplace_back(id, mine);
            }
        }
    }
    // Drained before the callbacks, so a wake-up sent while they run stays in the counter and ends
    // the next wait. No work is lost by it, since work is queued before the wake-up is written.
    if (std::ranges::any_of(ready, [&](const auto& one) { return one.first == wakeFd_; })) drainWakeFd();
    std::ranges::sort(due);
    for (const auto& [id, revents] : due) {
        std::function<void(short)> callback;
        {
            std::lock_guard lock(mutex_);
            auto it = sources_.find(id);
            if (it == sources_.end()) continue;  // unwatched by an earlier callback
            // Copied, because the callback may unwatch its own source and so destroy the stored
            // function while it runs.
            callback = it->second.ready;
        }
        callback(revents);
    }
}

bool RunLoop::hasWorkReady(const std::string& mode) {
    std::lock_guard lock(mutex_);
    return hasWorkReadyLocked(mode);
}

bool RunLoop::isIdle() {
    std::lock_guard lock(mutex_);
    // waitingMode_ keeps its value after the wait ends, so it counts only together with waiting_.
    return waiting_ && !hasWorkReadyLocked(waitingMode_);
}

// For callers that hold mutex_ already. Looks at tasks and timers only; a ready descriptor does
// not count.
bool RunLoop::hasWorkReadyLocked(const std::string& mode) {
    for (const auto& task : tasks_) {
        if (inMode(task.modes, mode)) return true;
    }
    auto next = timers_.nextFireTime([&](const Modes& modes) { return inMode(modes, mode); });
    return next && *next <= Clock::current().now();
}

bool RunLoop::runOnce(const std::string& mode, Duration limit) {
    const auto started = std::chrono::steady_clock::now();
    // Kept and put back at the end, so that a callback may run the loop in another mode and
    // currentMode() is right again afterwards.
    std::string previousMode = std::exchange(currentMode_, mode);
    bool worked = runReadyTasks(mode);
    worked = fireDueTimers(mode) || worked;
    // After work the descriptors are still polled, without waiting, so a loop that always has
    // tasks does not starve its sources.
    waitForEvents(mode, worked ? Duration::zero() : limit);
    // Taken before the second round, as a task that runs the loop again would overwrite it.
    const Duration waited = lastWaitSpent;
    // Whatever ended the wait is served in this same pass. If the pass had work before the wait,
    // anything new is left for the next one.
    if (!worked) {
        runReadyTasks(mode);
        fireDueTimers(mode);
    }
    currentMode_ = std::move(previousMode);
    if (RunLoopPasses::isObserved()) RunLoopPasses::passEnded(std::chrono::steady_clock::now() - started - waited);
    return !stopped_;
}

void RunLoop::run() {
    while (!stopped_) runOnce(kDefaultMode);
    // Lets the loop be run again. A stop() that came before run() makes it return without a pass
    // and is used up here.
    stopped_ = false;
}

void RunLoop::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Written even if the loop is not waiting: waitForEvents() does not look at stopped_, and the
    // counter makes a wait that is about to begin return at once. mutex_ is held so that the
    // destructor cannot close the descriptor in between.
    wakeUp();
}

// A timeout of 25 ms gives waits of at most 10, 10 and about 5 ms. The predicate is asked at least
// once, even with no time left, and once more at the deadline. The answer of runOnce() is not
// used, so stop() does not end this loop.
bool RunLoop::runUntil(const std::function<bool()>& predicate, Duration timeout, const std::string& mode) {
    // Waits are capped so that a predicate changed by another thread without a
    // post is still seen promptly.
    constexpr Duration kMaxSlice = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= Duration::zero()) return predicate();
        runOnce(mode, std::min<Duration>(left, kMaxSlice));
    }
    return true;
}

void performOnMain(Task task, bool wait) {
    // Posting and then waiting here would block the one thread that can run the task.
    if (RunLoop::isMainThread()) {
        task();
        return;
    }
    if (!wait) {
        RunLoop::main().post(std::move(task));
        return;
    }
    std::promise<void> done;
    // Capturing by reference works because this function does not return before the task has run.
    // The main loop must be running in a common mode, or the wait goes on.
    RunLoop::main().post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace velora::platform

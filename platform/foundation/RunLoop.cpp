#include "platform/foundation/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

namespace velora::platform {

namespace {

// Never destroyed: a worker thread's loop may end after exit handlers ran.
std::mutex& registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::set<RunLoop*>& registry() {
    static auto* loops = new std::set<RunLoop*>;
    return *loops;
}

int pollTimeoutMs(Duration wait) {
    if (wait == Duration::max()) return -1;
    if (wait <= Duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000));
}

}  // namespace

RunLoop::RunLoop() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0) throw std::runtime_error("RunLoop: eventfd failed");
    std::lock_guard lock(registryMutex());
    registry().insert(this);
}

RunLoop::~RunLoop() {
    {
        std::lock_guard lock(registryMutex());
        registry().erase(this);
    }
    close(wakeFd_);
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // never destroyed: threads may post to it until exit
    return *loop;
}

RunLoop& RunLoop::current() {
    if (isMainThread()) return main();
    thread_local std::unique_ptr<RunLoop> loop = std::make_unique<RunLoop>();
    return *loop;
}

bool RunLoop::isMainThread() { return gettid() == getpid(); }

void RunLoop::wakeAll() {
    std::lock_guard lock(registryMutex());
    for (RunLoop* loop : registry()) loop->wakeUp();
}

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
    wakeUpIfWaiting();
}

TimerRef RunLoop::addTimer(Duration interval, bool repeats, Timer::Action action, Modes modes) {
    return schedule(Clock::current().now() + interval, std::make_shared<Timer>(interval, repeats, std::move(action)),
                    std::move(modes));
}

TimerRef RunLoop::performAfter(Duration delay, Task task, Modes modes) {
    return addTimer(delay, false, [task = std::move(task)](Timer&) { task(); }, std::move(modes));
}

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

int RunLoop::watch(int fd, short events, std::function<void(short)> ready, Modes modes) {
    int id;
    {
        std::lock_guard lock(mutex_);
        id = nextSourceId_++;
        sources_.emplace(id, FdSource{fd, events, std::move(ready), std::move(modes)});
    }
    wakeUpIfWaiting();
    return id;
}

void RunLoop::unwatch(int id) {
    std::lock_guard lock(mutex_);
    sources_.erase(id);
}

void RunLoop::addCommonMode(const std::string& mode) {
    std::lock_guard lock(mutex_);
    commonModes_.insert(mode);
}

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
        if (!timer.isValid()) continue;
        timer.action_(timer);
        if (!timer.repeats_) {
            timer.invalidate();
            continue;
        }
        if (!timer.isValid()) continue;
        TimePoint next = scheduled.fireTime + timer.interval_;
        TimePoint later = Clock::current().now();
        if (next <= later) next = later + timer.interval_;
        std::lock_guard lock(mutex_);
        timers_.schedule(next, std::move(scheduled.timer), std::move(scheduled.modes));
    }
    return !due.empty();
}

void RunLoop::waitForEvents(const std::string& mode, Duration limit) {
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    std::vector<int> ids{0};
    Duration wait = limit;
    waiting_ = true;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, source] : sources_) {
            if (!inMode(source.modes, mode)) continue;
            fds.push_back({source.fd, source.events, 0});
            ids.push_back(id);
        }
        for (const auto& task : tasks_) {
            if (inMode(task.modes, mode)) wait = Duration::zero();
        }
        if (auto next = timers_.nextFireTime([&](const Modes& modes) { return inMode(modes, mode); })) {
            wait = std::min(wait, Clock::current().realWaitUntil(*next));
        }
    }
    int ready = poll(fds.data(), fds.size(), pollTimeoutMs(wait));
    waiting_ = false;
    if (ready <= 0) return;
    if (fds[0].revents) drainWakeFd();
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        std::function<void(short)> callback;
        {
            std::lock_guard lock(mutex_);
            auto it = sources_.find(ids[i]);
            if (it == sources_.end()) continue;  // unwatched by an earlier callback
            callback = it->second.ready;
        }
        callback(fds[i].revents);
    }
}

bool RunLoop::runOnce(const std::string& mode, Duration limit) {
    std::string previousMode = std::exchange(currentMode_, mode);
    bool worked = runReadyTasks(mode);
    worked = fireDueTimers(mode) || worked;
    waitForEvents(mode, worked ? Duration::zero() : limit);
    if (!worked) {
        runReadyTasks(mode);
        fireDueTimers(mode);
    }
    currentMode_ = std::move(previousMode);
    return !stopped_;
}

void RunLoop::run() {
    while (!stopped_) runOnce(kDefaultMode);
    stopped_ = false;
}

void RunLoop::stop() {
    stopped_ = true;
    wakeUp();
}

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
    if (RunLoop::isMainThread()) {
        task();
        return;
    }
    if (!wait) {
        RunLoop::main().post(std::move(task));
        return;
    }
    std::promise<void> done;
    RunLoop::main().post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace velora::platform

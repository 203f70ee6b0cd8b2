#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace velora::platform {

// The process's shared worker threads, on which dispatch queues and operation
// queues run their work. A task is taken in order of priority (higher first),
// then in order of submission. A thread is added whenever work waits and no
// thread is idle, up to kMaxThreads; after that work waits for a thread.
// Threads live until the process ends. Thread-safe. A child forked from the
// process starts with none: the parent's threads are not in it, so the pool
// forgets them and starts threads of its own for work given in the child.
class WorkerPool {
public:
    using Task = std::function<void()>;
    static constexpr int kMaxThreads = 64;
    static constexpr int kDefaultPriority = 0;

    static WorkerPool& shared();

    void run(Task task, int priority);

private:
    WorkerPool() = default;

    std::mutex mutex_;
    std::condition_variable workWaiting_;
    std::map<int, std::deque<Task>, std::greater<>> pending_;
    std::size_t pendingCount_ = 0;
    int threads_ = 0;
    int idle_ = 0;

    Task takeNext();
    void work();
    void forgetThreadsAfterFork();
};

}  // namespace velora::platform

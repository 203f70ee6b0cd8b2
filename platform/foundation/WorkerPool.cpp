#include "platform/foundation/WorkerPool.h"

#include <pthread.h>

#include <new>
#include <thread>

namespace velora::platform {

WorkerPool& WorkerPool::shared() {
    static WorkerPool* pool = [] {
        auto* made = new WorkerPool();  // its threads outlive every static
        // Held across the fork, so that the child's copy is consistent.
        pthread_atfork([] { shared().mutex_.lock(); }, [] { shared().mutex_.unlock(); },
                       [] { shared().forgetThreadsAfterFork(); });
        return made;
    }();
    return *pool;
}

// In the child, on the thread that forked, which holds the lock. The
// parent's waiters are not in the child: the condition starts afresh.
void WorkerPool::forgetThreadsAfterFork() {
    threads_ = 0;
    idle_ = 0;
    new (&workWaiting_) std::condition_variable();
    mutex_.unlock();
}

void WorkerPool::run(Task task, int priority) {
    std::lock_guard lock(mutex_);
    pending_[priority].push_back(std::move(task));
    ++pendingCount_;
    if (pendingCount_ > static_cast<std::size_t>(idle_) && threads_ < kMaxThreads) {
        ++threads_;
        std::thread([this] { work(); }).detach();
    } else {
        workWaiting_.notify_one();
    }
}

WorkerPool::Task WorkerPool::takeNext() {
    auto first = pending_.begin();
    Task task = std::move(first->second.front());
    first->second.pop_front();
    if (first->second.empty()) pending_.erase(first);
    --pendingCount_;
    return task;
}

void WorkerPool::work() {
    pthread_setname_np(pthread_self(), "velora-worker");
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        workWaiting_.wait(lock, [this] { return pendingCount_ > 0; });
        --idle_;
        Task task = takeNext();
        lock.unlock();
        task();
        task = nullptr;  // whatever the task holds is released outside the lock
        lock.lock();
    }
}

}  // namespace velora::platform

#include "platform/foundation/WorkerPool.h"

#include <pthread.h>

#include <thread>

namespace velora::platform {

WorkerPool& WorkerPool::shared() {
    static WorkerPool* pool = new WorkerPool();  // its threads outlive every static
    return *pool;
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

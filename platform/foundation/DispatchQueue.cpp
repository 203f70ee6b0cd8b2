/*
 * Feeds tasks to the shared worker pool in two ways. A concurrent queue hands each task over
 * directly; a serial one stores tasks in its own deque and keeps at most one drain job going,
 * which runs them one after another until none is left. Both run tasks through runAsCurrent(),
 * which marks the queue on the thread.
 */
#include "platform/foundation/DispatchQueue.h"

#include <array>
#include <future>
#include <utility>

namespace velora::platform {

namespace {

thread_local const DispatchQueue* currentQueue = nullptr;

}  // namespace

DispatchQueue::DispatchQueue(std::string label, Priority priority, bool serial)
    : label_(std::move(label)), priority_(static_cast<int>(priority)), serial_(serial) {}

DispatchQueueRef DispatchQueue::makeSerial(std::string label, Priority priority) {
    return DispatchQueueRef(new DispatchQueue(std::move(label), priority, true));
}

DispatchQueueRef DispatchQueue::global(Priority priority) {
    // Never destroyed: worker threads may still run their tasks at exit.
    static const auto* queues = new std::array<DispatchQueueRef, 4>{
        DispatchQueueRef(new DispatchQueue("global.high", Priority::High, false)),
        DispatchQueueRef(new DispatchQueue("global.default", Priority::Default, false)),
        DispatchQueueRef(new DispatchQueue("global.low", Priority::Low, false)),
        DispatchQueueRef(new DispatchQueue("global.background", Priority::Background, false)),
    };
    switch (priority) {
        case Priority::High: return (*queues)[0];
        case Priority::Default: return (*queues)[1];
        case Priority::Low: return (*queues)[2];
        case Priority::Background: return (*queues)[3];
    }
    return (*queues)[1];
}

std::string DispatchQueue::currentLabel() { return currentQueue ? currentQueue->label_ : std::string(); }

bool DispatchQueue::isCurrent() const { return currentQueue == this; }

void DispatchQueue::runAsCurrent(const Task& task) {
    // The former queue is put back afterwards because calls nest: a serial task that syncs on a
    // global queue sees serial, global, then serial again.
    const DispatchQueue* previous = std::exchange(currentQueue, this);
    task();
    currentQueue = previous;
}

void DispatchQueue::async(Task task) {
    if (!serial_) {
        WorkerPool::shared().run(
            [self = shared_from_this(), task = std::move(task)] { self->runAsCurrent(task); }, priority_);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // If the flag was already set, the running or pending drain job will find this task. Three
        // quick calls on an idle queue can thus need just one pool job.
        if (std::exchange(draining_, true)) return;
    }
    WorkerPool::shared().run([self = shared_from_this()] { self->drain(); }, priority_);
}

void DispatchQueue::drain() {
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) {
                // Cleared under the same lock as the emptiness check; otherwise a task added in
                // between would see the flag set and be left without a drain job.
                draining_ = false;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs with the mutex released, so a task may submit more work to its own queue.
        runAsCurrent(task);
    }
}

void DispatchQueue::sync(const Task& task, WhenCurrent whenCurrent) {
    // A concurrent queue has no order to keep, so its task runs at once on the calling thread,
    // past the pool.
    if (!serial_ || (whenCurrent == WhenCurrent::RunInline && isCurrent())) {
        runAsCurrent(task);
        return;
    }
    std::promise<void> done;
    // The lambda borrows task and done from this stack frame, which the wait below holds until the
    // value is set.
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace velora::platform

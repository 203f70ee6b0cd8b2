/*
 * Tracks unfinished work with a count under one mutex; the leave() that brings it to zero wakes
 * the waiters and submits the stored notifications, both after unlocking.
 */
#include "platform/foundation/DispatchGroup.h"

namespace velora::platform {

DispatchGroupRef DispatchGroup::make() { return DispatchGroupRef(new DispatchGroup()); }

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<std::pair<DispatchQueueRef, Task>> due;
    {
        std::lock_guard lock(mutex_);
        if (--count_ > 0) return;
        // Swapping the list out means each notification is submitted once, even if the group fills
        // and empties again.
        due.swap(notifications_);
    }
    emptied_.notify_all();
    for (auto& [queue, task] : due) queue->async(std::move(task));
}

void DispatchGroup::async(const DispatchQueueRef& queue, Task task) {
    // Counted before submission, so a wait() right after async() cannot find the group empty.
    enter();
    queue->async([self = shared_from_this(), task = std::move(task)] {
        task();
        self->leave();
    });
}

bool DispatchGroup::wait(Duration timeout) {
    std::unique_lock lock(mutex_);
    auto empty = [this] { return count_ <= 0; };
    // Handled apart because adding the maximum duration to the current time would overflow.
    if (timeout == kForever) {
        emptied_.wait(lock, empty);
        return true;
    }
    return emptied_.wait_for(lock, timeout, empty);
}

void DispatchGroup::notify(const DispatchQueueRef& queue, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            notifications_.emplace_back(queue, std::move(task));
            return;
        }
    }
    queue->async(std::move(task));
}

}  // namespace velora::platform

#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

namespace velora::platform {

class DispatchGroup;
using DispatchGroupRef = std::shared_ptr<DispatchGroup>;

// Counts work in progress: enter() before a piece of work, leave() after it
// (every leave pairs an enter). Waiters wake and notifications are submitted
// when the count comes back to 0. Tasks submitted through async() keep the
// group alive until they have run. Time-outs are real time. Thread-safe.
class DispatchGroup : public std::enable_shared_from_this<DispatchGroup> {
public:
    using Task = DispatchQueue::Task;
    static constexpr Duration kForever = Duration::max();

    static DispatchGroupRef make();

    void enter();
    void leave();
    // Runs the task on the queue as one piece of this group's work.
    void async(const DispatchQueueRef& queue, Task task);
    // True once the group is empty, false when the time-out passed first.
    bool wait(Duration timeout = kForever);
    // Submits the task to the queue once the group is empty: at once when it
    // is empty now, else when the last piece of work leaves.
    void notify(const DispatchQueueRef& queue, Task task);

private:
    DispatchGroup() = default;

    std::mutex mutex_;
    std::condition_variable emptied_;
    long count_ = 0;
    std::vector<std::pair<DispatchQueueRef, Task>> notifications_;
};

}  // namespace velora::platform

#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/WorkerPool.h"

namespace velora::platform {

class DispatchQueue;
using DispatchQueueRef = std::shared_ptr<DispatchQueue>;

// A queue of tasks run on the shared worker threads. A serial queue runs its
// tasks one at a time, in the order they were submitted; a global queue runs
// them concurrently, taking them in order of its priority. A queue stays alive
// while it has tasks to run. Thread-safe.
//
// While a task runs, its queue is the thread's current queue (currentLabel(),
// isCurrent()). sync() from code already running on a serial queue waits for
// itself forever, as the platform's does, unless the caller passes
// WhenCurrent::RunInline; only the queue running the calling code counts, so
// a sync that comes back to a queue through another queue still waits forever.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Task = std::function<void()>;
    enum class Priority { High = 2, Default = WorkerPool::kDefaultPriority, Low = -1, Background = -2 };
    enum class WhenCurrent { Wait, RunInline };

    static DispatchQueueRef makeSerial(std::string label, Priority priority = Priority::Default);
    // The process's concurrent queue of one priority.
    static DispatchQueueRef global(Priority priority = Priority::Default);
    // The label of the queue running the calling code; empty on no queue.
    static std::string currentLabel();

    const std::string& label() const { return label_; }
    bool isSerial() const { return serial_; }
    bool isCurrent() const;

    void async(Task task);
    // Runs the task on this queue and returns once it has run.
    void sync(const Task& task, WhenCurrent whenCurrent = WhenCurrent::Wait);

private:
    DispatchQueue(std::string label, Priority priority, bool serial);

    const std::string label_;
    const int priority_;
    const bool serial_;
    std::mutex mutex_;
    std::deque<Task> tasks_;
    bool draining_ = false;

    void runAsCurrent(const Task& task);
    void drain();
};

}  // namespace velora::platform

#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velora::platform {

class Operation;
using OperationRef = std::shared_ptr<Operation>;

// One unit of work, held by std::shared_ptr. A plain operation does its work
// in main(), which start() runs on the calling thread; an operation queue
// calls start() on a worker thread of its own choosing (a concurrent one
// possibly on the thread that adds it).
//
// A concurrent operation (isConcurrent() true) overrides start() to begin its
// work elsewhere and return at once. It keeps its own executing and finished
// flags (overriding isExecuting() and isFinished()) or uses setExecuting() and
// setFinished(); either way it announces every change through the
// didChange...() hooks, from any thread, after the new value reads back.
// That is how its queue learns that it finished and frees its slot.
//
// Observers receive those announcements synchronously on the announcing
// thread, without any lock of the operation held; one removed during an
// announcement may still receive it. An operation is ready when
// it is cancelled or every dependency has finished; a dependency's finish is
// announced to the dependent's observers as a Ready change. The completion
// block runs once, on the thread that announces the finish, after the
// observers, and is released afterwards. A new queue priority is announced
// too, so that a queue holding the operation can place it again. Thread-safe.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    using Task = std::function<void()>;
    enum class Change { Ready, Executing, Finished, Cancelled, QueuePriority };
    using Observer = std::function<void(Operation&, Change)>;

    static constexpr int kQueuePriorityVeryLow = -8;
    static constexpr int kQueuePriorityLow = -4;
    static constexpr int kQueuePriorityNormal = 0;
    static constexpr int kQueuePriorityHigh = 4;
    static constexpr int kQueuePriorityVeryHigh = 8;

    Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    virtual ~Operation();

    // Runs main() unless cancelled, then finishes.
    virtual void start();
    virtual void main() {}
    virtual void cancel();

    virtual bool isCancelled() const { return cancelled_; }
    virtual bool isExecuting() const { return executing_; }
    virtual bool isFinished() const { return finished_; }
    virtual bool isConcurrent() const { return false; }
    bool isAsynchronous() const { return isConcurrent(); }
    virtual bool isReady() const;

    void addDependency(const OperationRef& operation);
    void removeDependency(const OperationRef& operation);
    std::vector<OperationRef> dependencies() const;

    int queuePriority() const { return queuePriority_; }
    void setQueuePriority(int priority);

    void setCompletionBlock(Task block);
    void waitUntilFinished();

    // One observer per owner; adding again replaces it.
    void addObserver(const void* owner, Observer observer);
    void removeObserver(const void* owner);

protected:
    void setExecuting(bool executing);
    void setFinished(bool finished);
    void didChangeExecuting();
    void didChangeFinished();
    void didChangeCancelled();
    void didChangeReady();

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> queuePriority_{kQueuePriorityNormal};

    mutable std::mutex mutex_;
    std::condition_variable finishedChanged_;
    std::vector<OperationRef> dependencies_;
    std::vector<std::pair<const void*, Observer>> observers_;
    Task completionBlock_;

    void announce(Change change);
    void runCompletionBlock();
};

}  // namespace velora::platform

#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Operation.h"

namespace velora::platform {

// Runs operations on the shared worker threads, at most
// maxConcurrentOperationCount at a time (kDefaultMaxConcurrentOperationCount:
// as many as the machine has processors). Among the ready operations it starts
// the one of highest queue priority, the earliest added first on a tie.
//
// start() is called on a worker thread, never on the thread that added the
// operation, and without any lock of the queue held; the one exception is a
// concurrent operation that can start as soon as it is added: its start()
// only hands its work elsewhere, so the adding thread calls it (a worker
// would add nothing but a thread wake-up). An operation holds its
// slot from start() until it announces that it finished, from whatever thread;
// the queue then removes it and starts the next. A cancelled operation that
// has not started is still started (so it can finish at once); a suspended
// queue starts nothing. The queue learns that a waiting operation became
// ready, or took another priority, from the operation's announcements.
// Adding an operation that is already in the queue does nothing.
//
// Destroying the queue drops the operations it has not started; those it
// started run on, but their finish no longer reaches it. Subclasses may
// override addOperation() and cancelAllOperations(). Thread-safe.
class OperationQueue {
public:
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;
    virtual ~OperationQueue();

    virtual void addOperation(const OperationRef& operation);
    void addOperationWithBlock(Operation::Task block);
    virtual void cancelAllOperations();

    // Every operation added and not yet finished, in the order added.
    std::vector<OperationRef> operations() const;
    std::size_t operationCount() const;
    // Blocks until the queue is empty; with a suspended queue holding work,
    // that is never.
    void waitUntilAllOperationsAreFinished();

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    bool isSuspended() const;
    void setSuspended(bool suspended);

private:
    // What an operation's observer reaches the queue through; cleared, under
    // the write lock, when the queue goes.
    struct Link {
        std::shared_mutex mutex;
        OperationQueue* queue;
    };
    // Operations start by higher priority first, then by the order added.
    struct StartOrder {
        int priority;
        std::uint64_t added;
        bool operator<(const StartOrder& other) const {
            return priority != other.priority ? priority > other.priority : added < other.added;
        }
    };
    struct Entry {
        OperationRef operation;
        StartOrder order;
        bool started = false;
        // Whether the entry sits in candidates_, under `order`.
        bool candidate = false;
        // Counts readiness checks; only the latest one may take an entry out
        // of candidates_, so an older answer cannot hide a ready operation.
        std::uint64_t checks = 0;
    };

    std::shared_ptr<Link> link_;
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    // By the order added.
    std::map<std::uint64_t, Entry> entries_;
    std::unordered_map<const Operation*, std::uint64_t> addedOf_;
    // Unstarted operations last seen ready. Readiness is asked outside the
    // queue's lock (an operation may take its own locks to answer), so an
    // entry here is asked again before it starts; one not here becomes ready
    // only by an announcement, which places it again.
    std::set<StartOrder> candidates_;
    std::uint64_t nextAdded_ = 0;
    int running_ = 0;
    int maxConcurrent_ = kDefaultMaxConcurrentOperationCount;
    bool suspended_ = false;

    int width() const;
    bool hasFreeSlot() const;
    Entry* entryOf(const Operation& operation);
    void operationDidChange(Operation& operation, Operation::Change change);
    void remove(Operation& operation);
    void place(Operation& operation);
    void setCandidate(Entry& entry, bool ready, int priority);
    enum class Starter { Worker, AddingThread };
    void startReadyOperations(Starter concurrentStarter = Starter::Worker);
    OperationRef claimNextReadyOperation();
};

}  // namespace velora::platform

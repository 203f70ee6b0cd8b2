#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/foundation/Operation.h"

namespace velora::platform {

// Runs operations on the shared worker threads, at most
// maxConcurrentOperationCount at a time (kDefaultMaxConcurrentOperationCount:
// as many as the machine has processors). Among the ready operations it starts
// the one of highest queue priority, the earliest added first on a tie.
//
// start() is called on a worker thread, never on the thread that added the
// operation, and without any lock of the queue held. An operation holds its
// slot from start() until it announces that it finished, from whatever thread;
// the queue then removes it and starts the next. A cancelled operation that
// has not started is still started (so it can finish at once); a suspended
// queue starts nothing.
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
    struct Entry {
        OperationRef operation;
        bool started;
    };

    std::shared_ptr<Link> link_;
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::vector<Entry> entries_;
    int running_ = 0;
    int maxConcurrent_ = kDefaultMaxConcurrentOperationCount;
    bool suspended_ = false;

    int width() const;
    void operationDidChange(Operation& operation, Operation::Change change);
    void remove(Operation& operation);
    void startReadyOperations();
    OperationRef nextReadyOperation();
    bool claim(const OperationRef& operation);
};

}  // namespace velora::platform

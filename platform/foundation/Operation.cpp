/*
 * Runs a unit of work once its dependencies allow it and tells observers about each change of
 * state. An operation observes its dependencies and passes their finish on as its own Ready
 * change. The mutex guards the lists and the completion block, while observers and the block are
 * called without it, so they may call back into the operation.
 */
#include "platform/foundation/Operation.h"

#include <algorithm>

namespace velora::platform {

Operation::~Operation() {
    // Dependencies may outlive this operation, and their observer entries are keyed by its
    // address, which can be reused.
    for (const auto& dependency : dependencies_) dependency->removeObserver(this);
}

void Operation::start() {
    // An operation cancelled before its start skips main() but still finishes, which releases its
    // waiters and dependents.
    if (!isCancelled()) {
        setExecuting(true);
        main();
        setExecuting(false);
    }
    setFinished(true);
}

void Operation::cancel() {
    // The exchange lets just one of several concurrent callers announce the change. Work already
    // running is not stopped; main() has to look at the flag.
    if (isFinished() || cancelled_.exchange(true)) return;
    didChangeCancelled();
}

bool Operation::isReady() const {
    // Cancelled operations do not wait for dependencies, so they can be started and thereby
    // finished at once.
    if (isCancelled()) return true;
    return std::ranges::all_of(dependencies(), [](const OperationRef& dependency) { return dependency->isFinished(); });
}

void Operation::addDependency(const OperationRef& operation) {
    {
        std::lock_guard lock(mutex_);
        if (std::ranges::find(dependencies_, operation) != dependencies_.end()) return;
        dependencies_.push_back(operation);
    }
    // The capture is weak because this operation owns its dependency; a strong one would make a
    // cycle that keeps both alive.
    operation->addObserver(this, [dependent = weak_from_this()](Operation&, Change change) {
        if (change != Change::Finished) return;
        if (auto operation = dependent.lock()) operation->didChangeReady();
    });
    // Checked after observing: a finish that came earlier is caught here and a later one by the
    // observer. One in between may announce Ready twice but is not missed.
    if (operation->isFinished()) didChangeReady();
}

void Operation::removeDependency(const OperationRef& operation) {
    {
        std::lock_guard lock(mutex_);
        auto found = std::ranges::find(dependencies_, operation);
        if (found == dependencies_.end()) return;
        dependencies_.erase(found);
    }
    operation->removeObserver(this);
    didChangeReady();
}

std::vector<OperationRef> Operation::dependencies() const {
    std::lock_guard lock(mutex_);
    return dependencies_;
}

void Operation::setQueuePriority(int priority) {
    if (queuePriority_.exchange(priority) != priority) announce(Change::QueuePriority);
}

void Operation::setCompletionBlock(Task block) {
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

void Operation::waitUntilFinished() {
    std::unique_lock lock(mutex_);
    finishedChanged_.wait(lock, [this] { return isFinished(); });
}

void Operation::addObserver(const void* owner, Observer observer) {
    std::lock_guard lock(mutex_);
    // One callback per owner: adding again replaces it and keeps its place in the order.
    for (auto& [existing, callback] : observers_) {
        if (existing == owner) {
            callback = std::move(observer);
            return;
        }
    }
    observers_.emplace_back(owner, std::move(observer));
}

void Operation::removeObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [owner](const auto& entry) { return entry.first == owner; });
}

void Operation::setExecuting(bool executing) {
    executing_ = executing;
    didChangeExecuting();
}

void Operation::setFinished(bool finished) {
    finished_ = finished;
    didChangeFinished();
}

void Operation::didChangeExecuting() { announce(Change::Executing); }

void Operation::didChangeFinished() {
    {
        std::lock_guard lock(mutex_);  // a waiter between its check and its wait cannot miss the wake-up
    }
    finishedChanged_.notify_all();
    announce(Change::Finished);
    // Observers hear of the finish before the block runs; setting finished to false announces but
    // leaves the block alone.
    if (isFinished()) runCompletionBlock();
}

void Operation::didChangeCancelled() { announce(Change::Cancelled); }

void Operation::didChangeReady() { announce(Change::Ready); }

void Operation::announce(Change change) {
    auto keepAlive = weak_from_this().lock();  // an observer may drop the last other reference
    std::vector<std::pair<const void*, Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        // Calls go through a copy, so an observer removed during the announcement may still be
        // called.
        observers = observers_;
    }
    for (const auto& [owner, observer] : observers) observer(*this, change);
}

void Operation::runCompletionBlock() {
    Task block;
    {
        std::lock_guard lock(mutex_);
        block = std::move(completionBlock_);
        // Cleared explicitly so that a second finish finds no block to run.
        completionBlock_ = nullptr;
    }
    if (block) block();
}

}  // namespace velora::platform

/*
 * Keeps added operations in entries_ until they finish and starts them as slots come free.
 * addOperation() observes an operation, files it through place() and tries to start work; later
 * announcements come back through the link into operationDidChange(), which removes or refiles the
 * operation and tries again. claimNextReadyOperation() takes a slot and remove() gives it back.
 * mutex_ guards the entries, candidates and counters, and is released before isReady(), start() or
 * an observer call, because those may lead back into the queue.
 */
#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <thread>

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/WorkerPool.h"

namespace velora::platform {

OperationQueue::OperationQueue() : link_(std::make_shared<Link>()) { link_->queue = this; }

OperationQueue::~OperationQueue() {
    {
        // Exclusive, so this waits for announcements already inside operationDidChange(), which
        // hold the lock shared; later ones find a null queue.
        std::unique_lock lock(link_->mutex);
        link_->queue = nullptr;
    }
    for (const auto& operation : operations()) operation->removeObserver(link_.get());
}

void OperationQueue::addOperation(const OperationRef& operation) {
    // Observed before it can be started, so no finish goes unseen.
    operation->addObserver(link_.get(), [link = link_](Operation& changed, Operation::Change change) {
        // Held during the whole call, so the queue cannot go away under it; shared, so several
        // operations can announce at once.
        std::shared_lock lock(link->mutex);
        if (link->queue) link->queue->operationDidChange(changed, change);
    });
    {
        std::lock_guard lock(mutex_);
        // The observer set above merely replaced an equivalent one, so nothing needs undoing.
        if (!addedOf_.emplace(operation.get(), nextAdded_).second) return;  // already waiting here
        entries_.emplace(nextAdded_, Entry{operation, {operation->queuePriority(), nextAdded_}});
        ++nextAdded_;
    }
    // An operation that finished before it was observed has no announcement left to make, so it is
    // removed here; place() then finds no entry and does nothing.
    if (operation->isFinished()) remove(*operation);
    place(*operation);
    startReadyOperations(Starter::AddingThread);
}

void OperationQueue::addOperationWithBlock(Operation::Task block) {
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
    // Goes over a copy, because the announcement of a cancellation takes mutex_ itself.
    for (const auto& operation : operations()) operation->cancel();
}

std::vector<OperationRef> OperationQueue::operations() const {
    std::lock_guard lock(mutex_);
    std::vector<OperationRef> operations;
    operations.reserve(entries_.size());
    for (const auto& [added, entry] : entries_) operations.push_back(entry.operation);
    return operations;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return entries_.empty(); });
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(mutex_);
    return maxConcurrent_;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(mutex_);
        // Lowering the count stops nothing that runs; new starts wait until running_ has dropped
        // below it.
        maxConcurrent_ = count;
    }
    startReadyOperations();
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

void OperationQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(mutex_);
        suspended_ = suspended;
    }
    startReadyOperations();
}

int OperationQueue::width() const {
    // hardware_concurrency() may return 0 when the number is unknown, which would leave the queue
    // without a slot.
    static const int processors = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return maxConcurrent_ == kDefaultMaxConcurrentOperationCount ? processors : maxConcurrent_;
}

// Call with mutex_ held, as for entryOf() and setCandidate().
bool OperationQueue::hasFreeSlot() const { return !suspended_ && running_ < width(); }

OperationQueue::Entry* OperationQueue::entryOf(const Operation& operation) {
    auto added = addedOf_.find(&operation);
    return added == addedOf_.end() ? nullptr : &entries_.at(added->second);
}

void OperationQueue::operationDidChange(Operation& operation, Operation::Change change) {
    if (change == Operation::Change::Executing) return;
    if (change == Operation::Change::Finished) {
        if (!operation.isFinished()) return;
        remove(operation);
    } else {
        place(operation);
    }
    startReadyOperations();
}

void OperationQueue::remove(Operation& operation) {
    OperationRef removed;
    {
        std::lock_guard lock(mutex_);
        Entry* entry = entryOf(operation);
        if (!entry) return;
        if (entry->started) --running_;
        if (entry->candidate) candidates_.erase(entry->order);
        // Keeps the operation alive past the erasure and lets a last reference go only after the
        // lock is released.
        removed = std::move(entry->operation);
        addedOf_.erase(&operation);
        entries_.erase(entry->order.added);
        if (entries_.empty()) emptied_.notify_all();
    }
    removed->removeObserver(link_.get());
}

// Asks the operation whether it is ready and files it accordingly, unless a
// later check overtook this one.
void OperationQueue::place(Operation& operation) {
    std::uint64_t check;
    {
        std::lock_guard lock(mutex_);
        Entry* entry = entryOf(operation);
        if (!entry || entry->started) return;
        // Numbers this check. If one thread takes 1 and another takes 2 before the first has its
        // answer, only the answer to 2 is filed below, in whichever order they arrive.
        check = ++entry->checks;
    }
    const bool ready = operation.isReady();
    const int priority = operation.queuePriority();
    std::lock_guard lock(mutex_);
    Entry* entry = entryOf(operation);
    if (entry && !entry->started && entry->checks == check) setCandidate(*entry, ready, priority);
}

void OperationQueue::setCandidate(Entry& entry, bool ready, int priority) {
    // The set finds an entry by its order, so it must come out before the priority in that order
    // changes.
    if (entry.candidate) candidates_.erase(entry.order);
    entry.order.priority = priority;
    entry.candidate = ready;
    if (ready) candidates_.insert(entry.order);
}

void OperationQueue::startReadyOperations(Starter concurrentStarter) {
    while (OperationRef operation = claimNextReadyOperation()) {
        if (concurrentStarter == Starter::AddingThread && operation->isConcurrent()) {
            operation->start();
        } else {
            WorkerPool::shared().run([operation] { operation->start(); }, WorkerPool::kDefaultPriority);
        }
    }
}

// Marks the first candidate that is still ready as started and returns it.
OperationRef OperationQueue::claimNextReadyOperation() {
    // Each round asks one candidate without the lock, then looks its entry up again, since the
    // pointer from before may be stale.
    for (;;) {
        OperationRef operation;
        std::uint64_t check;
        {
            std::lock_guard lock(mutex_);
            if (!hasFreeSlot() || candidates_.empty()) return nullptr;
            Entry& entry = entries_.at(candidates_.begin()->added);
            operation = entry.operation;
            check = ++entry.checks;
        }
        const bool ready = operation->isReady();
        std::lock_guard lock(mutex_);
        Entry* entry = entryOf(*operation);
        if (!entry || entry->started) continue;  // taken or removed by another thread meanwhile
        if (!ready) {
            // After a later check, that check's answer decides whether the entry stays a
            // candidate.
            if (entry->checks == check) setCandidate(*entry, false, entry->order.priority);
            continue;
        }
        // Another thread may have taken the slot meanwhile. The entry stays a candidate, and the
        // finish that frees a slot looks again.
        if (!hasFreeSlot()) return nullptr;
        setCandidate(*entry, false, entry->order.priority);
        entry->started = true;
        ++running_;
        return operation;
    }
}

}  // namespace velora::platform

#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <thread>

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/WorkerPool.h"

namespace velora::platform {

OperationQueue::OperationQueue() : link_(std::make_shared<Link>()) { link_->queue = this; }

OperationQueue::~OperationQueue() {
    {
        std::unique_lock lock(link_->mutex);
        link_->queue = nullptr;
    }
    for (const auto& operation : operations()) operation->removeObserver(link_.get());
}

void OperationQueue::addOperation(const OperationRef& operation) {
    // Observed before it can be started, so no finish goes unseen.
    operation->addObserver(link_.get(), [link = link_](Operation& changed, Operation::Change change) {
        std::shared_lock lock(link->mutex);
        if (link->queue) link->queue->operationDidChange(changed, change);
    });
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({operation, false});
    }
    if (operation->isFinished()) remove(*operation);
    startReadyOperations();
}

void OperationQueue::addOperationWithBlock(Operation::Task block) {
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
    for (const auto& operation : operations()) operation->cancel();
}

std::vector<OperationRef> OperationQueue::operations() const {
    std::lock_guard lock(mutex_);
    std::vector<OperationRef> operations;
    operations.reserve(entries_.size());
    for (const auto& entry : entries_) operations.push_back(entry.operation);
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
    if (maxConcurrent_ != kDefaultMaxConcurrentOperationCount) return maxConcurrent_;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void OperationQueue::operationDidChange(Operation& operation, Operation::Change change) {
    if (change == Operation::Change::Executing) return;
    if (change == Operation::Change::Finished) {
        if (!operation.isFinished()) return;
        remove(operation);
    }
    startReadyOperations();
}

void OperationQueue::remove(Operation& operation) {
    OperationRef removed;
    {
        std::lock_guard lock(mutex_);
        auto found = std::ranges::find_if(entries_, [&](const Entry& e) { return e.operation.get() == &operation; });
        if (found == entries_.end()) return;
        if (found->started) --running_;
        removed = std::move(found->operation);
        entries_.erase(found);
        if (entries_.empty()) emptied_.notify_all();
    }
    removed->removeObserver(link_.get());
}

void OperationQueue::startReadyOperations() {
    while (OperationRef operation = nextReadyOperation()) {
        if (!claim(operation)) continue;  // taken by another thread, or the slots filled up meanwhile
        WorkerPool::shared().run([operation] { operation->start(); }, WorkerPool::kDefaultPriority);
    }
}

OperationRef OperationQueue::nextReadyOperation() {
    std::vector<OperationRef> waiting;
    {
        std::lock_guard lock(mutex_);
        if (suspended_ || running_ >= width()) return nullptr;
        for (const auto& entry : entries_) {
            if (!entry.started) waiting.push_back(entry.operation);
        }
    }
    // Readiness is asked outside the queue's lock: an operation may take its
    // own locks to answer.
    OperationRef best;
    for (const auto& operation : waiting) {
        if (!operation->isReady()) continue;
        if (!best || operation->queuePriority() > best->queuePriority()) best = operation;
    }
    return best;
}

bool OperationQueue::claim(const OperationRef& operation) {
    std::lock_guard lock(mutex_);
    if (suspended_ || running_ >= width()) return false;
    auto found = std::ranges::find_if(entries_, [&](const Entry& e) { return e.operation == operation; });
    if (found == entries_.end() || found->started) return false;
    found->started = true;
    ++running_;
    return true;
}

}  // namespace velora::platform

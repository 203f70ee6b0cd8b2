/*
 * Keeps result codes by request root and a hold on list replies, both under one mutex: a worker in
 * waitWhileListsHeld counts itself in held_ and sleeps until releaseLists clears holding_ or
 * kLongestHold has passed.
 */
#include "testserver/MessageReplySwitches.h"

#include "testserver/Namespace.h"

namespace velora::testserver {

MessageReplySwitches::~MessageReplySwitches() { releaseLists(); }

void MessageReplySwitches::setResultCode(const std::string& rootName, std::optional<int> code) {
    std::lock_guard lock(mutex_);
    if (code) {
        resultCodes_[rootName] = *code;
    } else {
        resultCodes_.erase(rootName);
    }
}

std::optional<int> MessageReplySwitches::resultCode(const std::string& rootName) const {
    std::lock_guard lock(mutex_);
    auto found = resultCodes_.find(rootName);
    if (found == resultCodes_.end()) return std::nullopt;
    return found->second;
}

void MessageReplySwitches::holdLists() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void MessageReplySwitches::releaseLists() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

int MessageReplySwitches::heldLists() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void MessageReplySwitches::waitWhileListsHeld() {
    std::unique_lock lock(mutex_);
    ++held_;
    // With no hold set the condition is met at once and the call returns without sleeping. The
    // mutex is free during the sleep, so heldLists can count this worker.
    released_.wait_for(lock, kLongestHold, [this] { return !holding_; });
    --held_;
}

}  // namespace velora::testserver

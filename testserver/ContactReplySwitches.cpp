#include "testserver/ContactReplySwitches.h"

namespace velora::testserver {

void ContactReplySwitches::holdCount() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void ContactReplySwitches::releaseCount() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

void ContactReplySwitches::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
}

void ContactReplySwitches::setCountBody(std::optional<std::string> body) {
    std::lock_guard lock(mutex_);
    countBody_ = std::move(body);
}

void ContactReplySwitches::setQueryJson(std::optional<std::string> json) {
    std::lock_guard lock(mutex_);
    queryJson_ = std::move(json);
}

std::optional<std::string> ContactReplySwitches::countBody() const {
    std::lock_guard lock(mutex_);
    return countBody_;
}

std::optional<std::string> ContactReplySwitches::queryJson() const {
    std::lock_guard lock(mutex_);
    return queryJson_;
}

bool ContactReplySwitches::waitWhileCountHeld(const httplib::DataSink& sink) {
    std::unique_lock lock(mutex_);
    while (holding_ && !stopping_) {
        if (!sink.is_writable()) return false;
        released_.wait_for(lock, kPoll);
    }
    return !stopping_;
}

}  // namespace velora::testserver

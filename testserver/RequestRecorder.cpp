/*
 * Keeps a bounded history of requests beside a running total, both under one mutex.
 */
#include "testserver/RequestRecorder.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

void RequestRecorder::record(RecordedRequest request) {
    if (request.body.size() > kKeptBodyBytes) {
        request.body.resize(kKeptBodyBytes);
        // resize alone keeps the old capacity, so the memory of a large upload would stay held.
        request.body.shrink_to_fit();
    }
    std::lock_guard lock(mutex_);
    ++received_;
    // Makes room before adding. After 1025 requests, requests() gives 1024 and count() still says
    // 1025.
    if (requests_.size() == kMostRequests) requests_.pop_front();
    requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestRecorder::requests() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

std::size_t RequestRecorder::count() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void RequestRecorder::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    received_ = 0;
}

}  // namespace velora::testserver

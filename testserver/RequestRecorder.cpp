#include "testserver/RequestRecorder.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

void RequestRecorder::record(RecordedRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestRecorder::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t RequestRecorder::count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void RequestRecorder::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

}  // namespace velora::testserver

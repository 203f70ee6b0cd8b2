#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "testserver/RecordedRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The requests a test peer received, in arrival order. Peers record a request
// before answering it, so a client that has its reply finds the request here.
// So that bulk uploads do not pile up in memory, it keeps the kMostRequests
// latest requests, each with its headers and only the first kKeptBodyBytes
// of its body. Every member may be called from any thread.
class RequestRecorder {
public:
    static constexpr std::size_t kMostRequests = 1024;
    static constexpr std::size_t kKeptBodyBytes = 16 * 1024;

    void record(RecordedRequest request);
    // A copy of the requests kept, oldest first.
    std::vector<RecordedRequest> requests() const;
    // The requests received since the last clear(), kept or not.
    std::size_t count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<RecordedRequest> requests_;
    std::size_t received_ = 0;
};

}  // namespace velora::testserver

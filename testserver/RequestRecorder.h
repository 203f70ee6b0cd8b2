#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "testserver/RecordedRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The requests a test peer received, in arrival order. Peers record a request
// before answering it, so a client that has its reply finds the request here.
// Every member may be called from any thread.
class RequestRecorder {
public:
    void record(RecordedRequest request);
    // A copy of everything received so far.
    std::vector<RecordedRequest> requests() const;
    std::size_t count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace velora::testserver

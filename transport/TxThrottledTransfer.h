#pragma once

#include "transport/Namespace.h"

namespace velora::transport {

// A transfer whose read stream pauses and resumes with the shared bandwidth
// budget. Its body stream calls performThrottling() from the thread that
// reads the body; the transfer takes its own lock.
class TxThrottledTransfer {
public:
    virtual ~TxThrottledTransfer() = default;
    virtual void performThrottling() = 0;
};

}  // namespace velora::transport

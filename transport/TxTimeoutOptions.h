#pragma once

#include "transport/Namespace.h"

namespace velora::transport {

// When a request gives up on a silent or slow server, and how often it tries
// again after timing out. New values wait defaultTimeOutSeconds() (20 s
// unless set; any thread).
struct TxTimeoutOptions {
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);

    double timeOutSeconds = defaultTimeOutSeconds();
    // The longest one exchange (an attempt, a redirect) may take to bring its
    // whole reply, however steadily the bytes come; 0: only inactivity
    // (timeOutSeconds) times it out.
    double replyTimeLimitSeconds = 0;
    int numberOfTimesToRetryOnTimeout = 0;
};

}  // namespace velora::transport

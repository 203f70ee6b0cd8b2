/*
 * Holds one process-wide default time-out, 20 seconds at first, in an atomic, so threads read and
 * set it without a lock.
 */
#include "transport/TxTimeoutOptions.h"

#include <atomic>

#include "transport/Namespace.h"

namespace velora::transport {

namespace {

std::atomic<double>& defaultTimeOut() {
    static std::atomic<double> seconds{20.0};
    return seconds;
}

}  // namespace

double TxTimeoutOptions::defaultTimeOutSeconds() { return defaultTimeOut(); }

void TxTimeoutOptions::setDefaultTimeOutSeconds(double seconds) { defaultTimeOut() = seconds; }

}  // namespace velora::transport

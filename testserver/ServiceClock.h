#pragma once

#include <cstdint>
#include <mutex>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The time of the loopback microblog services, in whole seconds since 1970:
// token lifetimes and OAuth timestamps are read from it. Real time moved by
// the offset a test sets. Thread-safe.
class ServiceClock {
public:
    std::int64_t now() const;
    void advance(std::int64_t seconds);
    // Real time again.
    void reset();

private:
    mutable std::mutex mutex_;
    std::int64_t offset_ = 0;
};

}  // namespace velora::testserver

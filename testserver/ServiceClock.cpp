/*
 * Adds an offset, guarded by a mutex, to the system time in whole seconds; advances add up, so 60
 * and then 30 put now() 90 seconds ahead until reset().
 */
#include "testserver/ServiceClock.h"

#include <chrono>

#include "testserver/Namespace.h"

namespace velora::testserver {

std::int64_t ServiceClock::now() const {
    const auto real = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::lock_guard lock(mutex_);
    return real.count() + offset_;
}

void ServiceClock::advance(std::int64_t seconds) {
    std::lock_guard lock(mutex_);
    offset_ += seconds;
}

void ServiceClock::reset() {
    std::lock_guard lock(mutex_);
    offset_ = 0;
}

}  // namespace velora::testserver

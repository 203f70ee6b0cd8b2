/*
 * Reads the steady clock for time points and the system clock for dates, as fractional seconds
 * since its epoch.
 */
#include "platform/foundation/SystemClock.h"

namespace velora::platform {

TimePoint SystemClock::now() const { return std::chrono::steady_clock::now(); }

Date SystemClock::wallNow() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(since).count()};
}

Duration SystemClock::realWaitUntil(TimePoint when) const {
    // A moment already past gives zero.
    auto left = when - now();
    return left < Duration::zero() ? Duration::zero() : left;
}

}  // namespace velora::platform

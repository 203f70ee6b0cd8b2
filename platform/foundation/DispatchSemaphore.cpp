/*
 * Guards a count with a mutex; wait() sleeps until it is above zero.
 */
#include "platform/foundation/DispatchSemaphore.h"

namespace velora::platform {

bool DispatchSemaphore::wait(Duration timeout) {
    std::unique_lock lock(mutex_);
    auto unitLeft = [this] { return value_ > 0; };
    if (timeout == kForever) {
        available_.wait(lock, unitLeft);
    } else if (!available_.wait_for(lock, timeout, unitLeft)) {
        return false;
    }
    // Reached with the lock held and a unit present, so two woken threads cannot take the same
    // one.
    --value_;
    return true;
}

void DispatchSemaphore::signal() {
    {
        std::lock_guard lock(mutex_);
        ++value_;
    }
    available_.notify_one();
}

}  // namespace velora::platform

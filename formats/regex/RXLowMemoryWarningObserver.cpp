/*
 * Hooks the cache purge to the platform's memory warning. registerOnce() lets only the first
 * caller through, and lowMemoryWarning() then flushes or books itself again.
 */
#include "formats/regex/RXLowMemoryWarningObserver.h"

#include <atomic>

#include "formats/regex/RXRegexCache.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

void RXLowMemoryWarningObserver::registerOnce() {
    static std::atomic<bool> registered{false};
    bool expected = false;
    if (!registered.compare_exchange_strong(expected, true)) return;
    // The address of this static identifies the observer, so it stays valid for the whole process.
    static const int owner = 0;
    NotificationCenter::defaultCenter().addObserver(&owner, kApplicationDidReceiveMemoryWarningNotification, nullptr,
                                                    &RXLowMemoryWarningObserver::lowMemoryWarning);
}

void RXLowMemoryWarningObserver::lowMemoryWarning(const Notification& notification) {
    RXRegexCache& cache = RXRegexCache::shared();
    if (auto guard = cache.tryLock(); guard.owns_lock()) {
        cache.flushAll();
        return;
    }
    // The notification is captured by value because the caller's reference may be gone by then.
    RunLoop::current().performAfter(seconds(kRetryDelaySeconds), [notification] { lowMemoryWarning(notification); });
}

}  // namespace velora::formats::regex

/*
 * Flushes the shared regex cache on a memory warning; while the cache's lock is held elsewhere,
 * the handler reschedules itself on the run loop instead of waiting.
 */
#include "formats/RXLowMemoryWarningObserver.h"

#include <atomic>

#include "formats/RXRegexCache.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"

void RXLowMemoryWarningObserver::registerOnce() {
    static std::atomic<bool> registered{false};
    bool expected = false;
    // Only the first caller swaps false to true, so repeated or concurrent calls add no second
    // observer.
    if (!registered.compare_exchange_strong(expected, true)) return;
    static const int owner = 0;
    NotificationCenter::defaultCenter().addObserver(&owner, UIApplication::kDidReceiveMemoryWarningNotification, nullptr,
                                                    &RXLowMemoryWarningObserver::lowMemoryWarning);
}

void RXLowMemoryWarningObserver::lowMemoryWarning(const Notification& notification) {
    RXRegexCache& cache = RXRegexCache::shared();
    if (auto guard = cache.tryLock(); guard.owns_lock()) {
        cache.flushAll();
        return;
    }
    // Captured by value because the retry runs after this call returns; it repeats until the lock
    // is free.
    RunLoop::current().performAfter(seconds(kRetryDelaySeconds), [notification] { lowMemoryWarning(notification); });
}

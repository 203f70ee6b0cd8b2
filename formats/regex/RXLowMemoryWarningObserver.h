#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// Empties the regular-expression cache when the platform warns of low memory.
// The purge never waits for the cache: while an operation holds it, the purge
// is tried again 0.1 s later on the posting thread's run loop.
class RXLowMemoryWarningObserver {
public:
    static constexpr double kRetryDelaySeconds = 0.1;

    // Observes the warning with the default center; once per process.
    static void registerOnce();
    static void lowMemoryWarning(const Notification& notification);
};

}  // namespace velora::formats::regex

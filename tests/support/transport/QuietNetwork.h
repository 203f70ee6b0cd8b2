#pragma once

#include <chrono>

#include "platform/foundation/ManualClock.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// QuietLoops for the network: the main loop and the requests' network
// thread with nothing ready, so that what a request was to report has been
// reported.
class QuietNetwork {
public:
    static bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // That, and no more than `heldOpen` HTTP exchanges of the process in
    // progress (those whose replies the test holds): every other request
    // sent has had its reply or its failure, and what the replies led to has
    // been done, further requests included. For a check that nothing more is
    // asked or shown.
    static bool settleExchanges(int heldOpen = 0, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Moves `clock` past what the transport plans on it after a request
    // (the activity indicator's hide check), then settles: for a test's
    // tear-down, before its manual clock goes, as the check never comes
    // on a later clock and the next test would find it still pending.
    static void passPlannedChecks(ManualClock& clock);
};

}  // namespace velora::testsupport

#include "support/transport/FreshBandwidthPeriod.h"

#include "transport/TxHTTPRequest.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

void startFreshBandwidthPeriod(ManualClock& clock) {
    if (auto end = TxHTTPRequest::bandwidthPeriodEnd(); end && *end > clock.now()) clock.advance(*end - clock.now());
    // The first close records what was left over; the second, empty, clears the history.
    for (int period = 0; period < 2; ++period) {
        clock.advanceSeconds(1.1);
        TxHTTPRequest::measureBandwidthUsage();
    }
}

}  // namespace velora::testsupport

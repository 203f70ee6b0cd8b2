#pragma once

#include "platform/foundation/ManualClock.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Moves `clock` on until the transport's shared bandwidth budget starts a new
// one-second period now, with nothing used and no history.
void startFreshBandwidthPeriod(ManualClock& clock);

}  // namespace velora::testsupport

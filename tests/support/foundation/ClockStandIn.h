#pragma once

#include "support/system/StandIn.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A clock installed in place of the system's (a ManualClock, a scene's clock).
class ClockStandIn {
public:
    static StandIn standIn();
};

}  // namespace velora::testsupport

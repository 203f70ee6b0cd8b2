#include "support/foundation/ClockStandIn.h"

#include "platform/foundation/SystemClock.h"

namespace velora::testsupport {

StandIn ClockStandIn::standIn() {
    return {"clock", [] { return dynamic_cast<SystemClock*>(&Clock::current()) == nullptr; },
            [] { Clock::install(nullptr); }};
}

}  // namespace velora::testsupport

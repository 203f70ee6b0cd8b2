#pragma once

#include "support/system/StandIn.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A network flags source installed in place of the system's (a ManualNetworkFlagsSource).
class NetworkFlagsStandIn {
public:
    static StandIn standIn();
};

}  // namespace velora::testsupport

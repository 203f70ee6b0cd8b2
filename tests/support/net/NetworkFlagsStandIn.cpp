/*
 * Pairs a name with a check, true while the current source is not a SystemNetworkFlagsSource, and
 * an action that installs null.
 */
#include "support/net/NetworkFlagsStandIn.h"

#include "platform/net/SystemNetworkFlagsSource.h"

namespace velora::testsupport {

StandIn NetworkFlagsStandIn::standIn() {
    return {"network flags source",
            [] { return dynamic_cast<SystemNetworkFlagsSource*>(&NetworkFlagsSource::current()) == nullptr; },
            [] { NetworkFlagsSource::install(nullptr); }};
}

}  // namespace velora::testsupport

/*
 * Asks two reachability objects in turn and stops at the first that reports a connection.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/NetworkOutage.h"

#include "transport/Reachability.h"

namespace velora::app {

bool NetworkOutage::isOffline() {
    using transport::Reachability;
    for (const auto& reachability :
         {Reachability::reachabilityForLocalWiFi(), Reachability::reachabilityForInternetConnection()}) {
        // A null object counts as unreachable, so with both null the device is taken as offline.
        if (reachability && reachability->currentReachabilityStatus() != transport::ReachabilityStatusNone) return false;
    }
    return true;
}

void NetworkOutage::noteIfOffline(UINoteView& note, double seconds) {
    if (isOffline()) note.showNoteViewAfter(kNote, seconds);
}

}  // namespace velora::app

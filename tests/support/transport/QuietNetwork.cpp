#include "support/transport/QuietNetwork.h"

#include "platform/net/HTTPReadStream.h"
#include "support/foundation/QuietLoops.h"
#include "transport/TxHTTPRequest.h"

namespace velora::testsupport {

namespace {

RunLoop& networkThread() { return transport::TxHTTPRequest::threadForRequest(); }

}  // namespace

bool QuietNetwork::settle(std::chrono::milliseconds timeout) {
    return QuietLoops::settle({&networkThread()}, timeout);
}

bool QuietNetwork::settleExchanges(int heldOpen, std::chrono::milliseconds timeout) {
    return RunLoop::main().runUntil(
        [&] { return QuietLoops::quiet({&networkThread()}) && net::HTTPReadStream::exchangesInProgress() <= heldOpen; },
        timeout);
}

void QuietNetwork::passPlannedChecks(ManualClock& clock) {
    clock.advanceSeconds(1);
    settle();
}

}  // namespace velora::testsupport

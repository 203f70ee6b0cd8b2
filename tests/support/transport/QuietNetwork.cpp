#include "support/transport/QuietNetwork.h"

#include "platform/net/HTTPReadStream.h"
#include "support/foundation/QuietLoops.h"
#include "transport/TxConnectionPool.h"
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
    // A stream a tear-down cancelled ends on the network thread and only then
    // plans its check: moving the clock before that would leave the check to
    // the next test's clock.
    RunLoop::main().runUntil(
        [] { return QuietLoops::quiet({&networkThread()}) && !transport::TxConnectionPool::shared().isNetworkInUse(); },
        std::chrono::seconds(20));
    settle();
    clock.advanceSeconds(1);
    settle();
}

}  // namespace velora::testsupport

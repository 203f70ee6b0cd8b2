#include "support/transport/RequestReportRecorder.h"

#include "platform/foundation/RunLoop.h"
#include "support/transport/QuietNetwork.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

std::shared_ptr<RequestReportRecorder> RequestReportRecorder::attach(TxHTTPRequest& request) {
    auto recorder = std::make_shared<RequestReportRecorder>();
    request.setDelegate(recorder);
    return recorder;
}

void RequestReportRecorder::note(std::atomic<int>& counter) {
    if (!RunLoop::isMainThread()) offMainThread = true;
    ++counter;
}

bool RequestReportRecorder::waitForEnd(std::chrono::milliseconds timeout) {
    const bool ended = RunLoop::main().runUntil([this] { return reports() > 0; }, timeout);
    const bool settled = QuietNetwork::settle();
    return ended && settled;
}

}  // namespace velora::testsupport

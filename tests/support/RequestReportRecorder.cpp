/*
 * Counts a request's delegate calls, notes whether one came off the main thread, and runs the main
 * loop until a report arrives.
 */
#include "support/RequestReportRecorder.h"

#include "platform/foundation/RunLoop.h"
#include "tests/support/Namespace.h"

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
    bool ended = RunLoop::main().runUntil([this] { return reports() > 0; }, timeout);
    // The condition never holds, so this lasts the full 50 ms and lets in a surplus report.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    return ended;
}

}  // namespace velora::testsupport

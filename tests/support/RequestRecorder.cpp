/*
 * Counts a request's delegate calls and runs the main loop until one is reported.
 */
#include "support/RequestRecorder.h"

#include "platform/foundation/RunLoop.h"

std::shared_ptr<RequestRecorder> RequestRecorder::attach(TxHTTPRequest& request) {
    auto recorder = std::make_shared<RequestRecorder>();
    request.setDelegate(recorder);
    return recorder;
}

void RequestRecorder::note(std::atomic<int>& counter) {
    if (!RunLoop::isMainThread()) offMainThread = true;
    ++counter;
}

bool RequestRecorder::waitForEnd(std::chrono::milliseconds timeout) {
    bool ended = RunLoop::main().runUntil([this] { return reports() > 0; }, timeout);
    // Runs on for 50 ms even after the end, so a late or repeated report is counted too.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    return ended;
}

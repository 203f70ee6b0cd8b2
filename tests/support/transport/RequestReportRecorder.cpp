/*
 * Counts a request's delegate calls and offers helpers to make a request, run it and read its
 * reply. runToEnd() sets the delegate before starting, so no report is missed, then pumps the main
 * loop until a finish or failure is counted.
 */
#include "support/transport/RequestReportRecorder.h"

#include <gtest/gtest.h>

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
    // Set and never cleared here, so one call off the main thread marks the whole recording.
    if (!RunLoop::isMainThread()) offMainThread = true;
    ++counter;
}

bool RequestReportRecorder::waitForEnd(std::chrono::milliseconds timeout) {
    // Nothing here resets the counts: a recorder that already holds an end meets this at once.
    const bool ended = RunLoop::main().runUntil([this] { return reports() > 0; }, timeout);
    // Runs after a timeout too, so late work is not left behind.
    const bool settled = QuietNetwork::settle();
    return ended && settled;
}

TxHTTPRequestRef requestFor(const std::string& url) { return TxHTTPRequest::requestWithURL(Url::parse(url)); }

std::string responseText(const TxHTTPRequest& request) {
    auto data = request.responseData();
    return data ? std::string(data->begin(), data->end()) : "<none>";
}

std::shared_ptr<RequestReportRecorder> runToEnd(TxHTTPRequest& request, std::shared_ptr<RequestReportRecorder> recorder) {
    if (!recorder) recorder = RequestReportRecorder::attach(request);
    else request.setDelegate(recorder);
    request.startAsynchronous();
    EXPECT_TRUE(recorder->waitForEnd());
    return recorder;
}

}  // namespace velora::testsupport

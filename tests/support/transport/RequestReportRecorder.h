#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "transport/TxHTTPRequest.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A request delegate that counts what it hears and whether it all came on
// the main thread; waitForEnd() pumps the main run loop until the request
// reported its finish or failure.
class RequestReportRecorder : public TxHTTPRequestDelegate {
public:
    void requestStarted(TxHTTPRequest&) override { note(started); }
    void requestDidReceiveResponseHeaders(TxHTTPRequest&, const DictRef&) override { note(headers); }
    void requestFinished(TxHTTPRequest&) override { note(finished); }
    void requestFailed(TxHTTPRequest&) override { note(failed); }

    // Makes a recorder the request's delegate.
    static std::shared_ptr<RequestReportRecorder> attach(TxHTTPRequest& request);
    // True when the request reported its end in time; then lets the network
    // thread and the main loop settle, so that a second, wrong report would show.
    bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    int reports() const { return finished + failed; }

    std::atomic<int> started{0};
    std::atomic<int> headers{0};
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};
    std::atomic<bool> offMainThread{false};

private:
    void note(std::atomic<int>& counter);
};

// A request for `url`, as the client makes them.
TxHTTPRequestRef requestFor(const std::string& url);

// The request's reply body as text, or "<none>" when it has none.
std::string responseText(const TxHTTPRequest& request);

// Starts `request` on the shared queue with `recorder` (a new one when none is
// given) as its delegate, and waits for its report.
std::shared_ptr<RequestReportRecorder> runToEnd(TxHTTPRequest& request,
                                                std::shared_ptr<RequestReportRecorder> recorder = nullptr);

}  // namespace velora::testsupport

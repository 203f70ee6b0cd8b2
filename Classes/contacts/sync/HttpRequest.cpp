/*
 * Carries one request through its tries and tells the delegate how it ended. start() opens a
 * connection whose callbacks gather the reply in chunks; finishing joins them for the delegate. A
 * failure leads to a timed reStart(), then to the question if it is armed, and last to fail(). The
 * counters, the flags and the single connection in conn_ are shared by these paths without locks,
 * so they must stay on one thread.
 */
#include "Classes/contacts/sync/HttpRequest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "Classes/Namespace.h"

namespace velora::app {

HttpRequest::HttpRequest(Url url) : URLRequest(std::move(url)) {}

HttpRequest::~HttpRequest() {
    if (retryTimer_) retryTimer_->invalidate();
    stopConnection();
}

void HttpRequest::start() {
    if (timeoutInterval() > kMaximumTimeout) setTimeoutInterval(kMaximumTimeout);
    startConnection();
    tryCount_ = 1;
    flowCount_ = 0;
    // A limit left at 0 means a single try.
    if (maxCount_ == 0) maxCount_ = 1;
    showActivityIndicator(true);
}

void HttpRequest::reStart() {
    waitingToRetry_ = false;
    startConnection();
    ++tryCount_;
}

void HttpRequest::startConnection() {
    stopConnection();
    // The connection gets only a weak reference, so the request must be owned by a shared_ptr for
    // its callbacks to arrive.
    conn_ = URLConnection::connectionWithRequest(*this, weak_from_this());
}

void HttpRequest::setTryAgainAlertView(std::string message, std::string cancelTitle, std::string retryTitle) {
    alertViewStr_ = std::move(message);
    alertViewCancelStr_ = std::move(cancelTitle);
    alertViewOtherStr_ = std::move(retryTitle);
    isShowAlertView_ = true;
}

void HttpRequest::cancellWithSelector(std::function<void()> selector, std::weak_ptr<void> target) {
    cancellSelector_ = std::move(selector);
    cancellTarget_ = std::move(target);
}

void HttpRequest::httpDisconnect() {
    if (auto listener = delegate()) listener->httpRequestFail(0);
}

Bytes HttpRequest::allReceiveData() const {
    Bytes whole;
    whole.reserve(static_cast<std::size_t>(receivedDataLength_));
    for (const Bytes& chunk : receivedDataArray_) whole.insert(whole.end(), chunk.begin(), chunk.end());
    return whole;
}

void HttpRequest::didReceiveResponse(URLConnection&, const URLResponseRef&) {
    // A new response discards chunks gathered before it, so the body of an earlier response does
    // not leak into this one.
    receivedDataArray_.clear();
    receivedDataLength_ = 0;
}

void HttpRequest::didReceiveData(URLConnection&, const Bytes& data) {
    // The first chunk restarts the count with the sending side, so a retry replaces the earlier
    // sum. A 200-byte body answered in chunks of 500 and 300 costs 200 + 1024 + 800 = 2024.
    if (receivedDataArray_.empty()) flowCount_ = static_cast<std::int32_t>(httpBody().size()) + kHeaderAllowance;
    flowCount_ += static_cast<std::int32_t>(data.size());
    receivedDataLength_ += static_cast<std::int32_t>(data.size());
    receivedDataArray_.push_back(data);
}

void HttpRequest::didFinishLoading(URLConnection&) {
    // The delegate may drop its last reference to the request while being told; this one keeps the
    // members valid until the method ends.
    const auto keep = shared_from_this();
    Bytes reply = allReceiveData();
    receivedDataArray_.clear();
    if (auto listener = delegate()) listener->httpRequestFinish(reply);
    // The delegate is locked again because the first call may have released or replaced it.
    if (auto listener = delegate()) listener->httpRequestWithFlowCost(flowCount_);
    stopConnection();
    showActivityIndicator(false);
}

void HttpRequest::didFailWithError(URLConnection&, const ErrorRef& error) {
    const auto keep = shared_from_this();
    lastFailFlag_ = error && error->code() == URLError::kCannotConnectToHost ? 0 : 1;
    // This was the extra try granted by the question, so its failure is final and does not ask
    // again.
    if (isTryLast_) {
        isTryLast_ = false;
        fail(lastFailFlag_);
        return;
    }
    // tryCount_ already includes the try that just failed: with a limit of 3, the first and second
    // failures schedule another try and the third does not.
    if (tryCount_ < maxCount_) {
        // A weak reference, so a pending retry does not keep a dropped request alive.
        std::weak_ptr<HttpRequest> weak = weak_from_this();
        waitingToRetry_ = true;
        retryTimer_ = RunLoop::current().performAfter(seconds(kRetryDelay), [weak] {
            if (auto request = weak.lock()) request->reStart();
        });
        return;
    }
    // Only a request allowed several tries asks; one of a single try fails at once.
    if (isShowAlertView_ && maxCount_ > 1) {
        askWhetherToRetry();
        return;
    }
    fail(lastFailFlag_);
}

void HttpRequest::alertViewClickedButtonAtIndex(UIAlertView&, int buttonIndex) {
    const auto keep = shared_from_this();
    if (buttonIndex == kRetryButton) {
        // Set before restarting, so that a failure of this try takes the final branch in
        // didFailWithError().
        isTryLast_ = true;
        reStart();
        return;
    }
    if (buttonIndex != 0) return;
    // With a decline action set, the delegate is not told; the action takes the place of the
    // failure report.
    if (cancellSelector_) {
        if (cancellTarget_.lock()) cancellSelector_();
        return;
    }
    if (auto listener = delegate()) listener->httpRequestFail(lastFailFlag_);
}

void HttpRequest::stopConnection() {
    if (!conn_) return;
    conn_->cancel();
    conn_.reset();
}

void HttpRequest::fail(unsigned flag) {
    stopConnection();
    showActivityIndicator(false);
    if (auto listener = delegate()) listener->httpRequestFail(flag);
}

void HttpRequest::askWhetherToRetry() {
    // Nothing runs while the user decides, so the connection and the indicator are released now;
    // lastFailFlag_ stays for the report after a decline.
    stopConnection();
    showActivityIndicator(false);
    auto alert = std::make_shared<UIAlertView>(kAlertTitle, alertViewStr_, weak_from_this(), alertViewCancelStr_,
                                               std::vector<std::string>{alertViewOtherStr_});
    alert->show();
}

void HttpRequest::showActivityIndicator(bool visible) {
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(visible);
}

}  // namespace velora::app

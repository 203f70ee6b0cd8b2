/*
 * Runs a group of HTTP requests and merges their events and progress into one stream for a single
 * delegate. addOperation counts each request, adds its expected sizes to the totals and makes this
 * queue its reporting target. The requests then call back with byte amounts, which move the shared
 * indicators, and with their end, which lowers requestsCount_ until requestEnded can announce that
 * the queue is done. Selectors, delegate and indicators should be set before go(), since events
 * without a receiver are dropped.
 */
#include "transport/TxNetworkQueue.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "transport/Namespace.h"

namespace velora::transport {

TxNetworkQueue::TxNetworkQueue() {
    setMaxConcurrentOperationCount(kMaxConcurrentRequests);
    setSuspended(true);
}

// Requests still held let go of the queue, so none reports to it afterwards.
TxNetworkQueue::~TxNetworkQueue() {
    for (const auto& operation : operations()) {
        if (auto request = std::dynamic_pointer_cast<TxHTTPRequest>(operation)) request->setQueue(nullptr);
    }
}

TxNetworkQueueRef TxNetworkQueue::queue() { return std::make_shared<TxNetworkQueue>(); }

// Works only while a shared_ptr owns the queue, as with one made by queue(); otherwise
// shared_from_this throws.
std::shared_ptr<TxNetworkQueue> TxNetworkQueue::self() { return shared_from_this(); }

void TxNetworkQueue::go() { setSuspended(false); }

// Leaves the queue suspended, so go() is needed again before new requests run. The progress and
// failure flags and userInfo_ are kept.
void TxNetworkQueue::reset() {
    cancelAllOperations();
    delegate_.reset();
    downloadProgressDelegate_.reset();
    uploadProgressDelegate_.reset();
    requestDidStartSelector_.clear();
    requestDidReceiveResponseHeadersSelector_.clear();
    requestDidFailSelector_.clear();
    requestDidFinishSelector_.clear();
    queueDidFinishSelector_.clear();
    setSuspended(true);
}

// Clears the byte counts and totals together, so later requests start a fresh ratio.
// requestsCount_ is not touched; it falls only in requestFinished and requestFailed.
void TxNetworkQueue::cancelAllOperations() {
    bytesUploadedSoFar_ = 0;
    totalBytesToUpload_ = 0;
    bytesDownloadedSoFar_ = 0;
    totalBytesToDownload_ = 0;
    OperationQueue::cancelAllOperations();
}

void TxNetworkQueue::addOperation(const OperationRef& operation) {
    auto request = std::dynamic_pointer_cast<TxHTTPRequest>(operation);
    // Raised before anything is counted, so a rejected operation, a null one included, leaves the
    // queue unchanged.
    if (!request) throw Exception(kInvalidRequestException, kInvalidRequestReason);
    ++requestsCount_;
    if (showAccurateProgress_) {
        request->buildPostBody();
        // While suspended, a HEAD request learns the download's size before it starts.
        if (request->requestMethod() == "GET" && isSuspended()) {
            auto head = request->HEADRequest();
            addHEADOperation(head);
            // The dependency holds the GET back until its HEAD request has ended, even when go()
            // is called at once.
            request->addDependency(head);
            if (request->shouldResetDownloadProgress()) {
                resetProgressDelegate(downloadProgressDelegate_);
                // Cleared after use so that the same request does not set the shared indicator
                // back to zero again.
                request->setShouldResetDownloadProgress(false);
            }
        }
        request->buildPostBody();
        // The length is taken only after the body has been built, since it is the real upload size
        // that goes into the total.
        requestIncrementUploadSizeBy(*request, static_cast<std::int64_t>(request->postLength()));
    } else {
        // Without accurate progress each request weighs one unit per direction, whatever its size.
        // Four requests give a total of 4, and a received amount of 1 then shows as 0.25.
        requestIncrementDownloadSizeBy(*request, 1);
        requestIncrementUploadSizeBy(*request, 1);
    }
    if (request->shouldResetUploadProgress()) {
        resetProgressDelegate(uploadProgressDelegate_);
        request->setShouldResetUploadProgress(false);
    }
    request->setShowAccurateProgress(showAccurateProgress_);
    // The queue and the progress mode are set before the request is handed over, because a queue
    // that is not suspended may start it immediately.
    request->setQueue(self());
    OperationQueue::addOperation(request);
}

// Adds a size probe ahead of the ordinary requests by means of its priority. It does not raise
// requestsCount_, and it uses accurate progress whatever the queue's own setting. Unlike
// addOperation, it silently ignores an operation of another kind.
void TxNetworkQueue::addHEADOperation(const OperationRef& operation) {
    auto request = std::dynamic_pointer_cast<TxHTTPRequest>(operation);
    if (!request) return;
    request->setRequestMethod("HEAD");
    request->setQueuePriority(kHEADRequestPriority);
    request->setShowAccurateProgress(true);
    request->setQueue(self());
    OperationQueue::addOperation(request);
}

// The copy starts suspended, as the constructor leaves it. Delegate and indicators are shared with
// the source and stay unowned, while userInfo_ is copied deeply so that changes to one dictionary
// do not show in the other.
TxNetworkQueueRef TxNetworkQueue::copy() const {
    auto other = queue();
    other->delegate_ = delegate_;
    other->requestDidStartSelector_ = requestDidStartSelector_;
    other->requestDidReceiveResponseHeadersSelector_ = requestDidReceiveResponseHeadersSelector_;
    other->requestWillRedirectSelector_ = requestWillRedirectSelector_;
    other->requestDidFinishSelector_ = requestDidFinishSelector_;
    other->requestDidFailSelector_ = requestDidFailSelector_;
    other->queueDidFinishSelector_ = queueDidFinishSelector_;
    other->uploadProgressDelegate_ = uploadProgressDelegate_;
    other->downloadProgressDelegate_ = downloadProgressDelegate_;
    other->shouldCancelAllRequestsOnFailure_ = shouldCancelAllRequestsOnFailure_;
    other->showAccurateProgress_ = showAccurateProgress_;
    other->userInfo_ = userInfo_ ? userInfo_->deepCopy() : nullptr;
    return other;
}

void TxNetworkQueue::setUploadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& indicator) {
    uploadProgressDelegate_ = indicator;
    resetProgressDelegate(uploadProgressDelegate_);
}

void TxNetworkQueue::setDownloadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& indicator) {
    downloadProgressDelegate_ = indicator;
    resetProgressDelegate(downloadProgressDelegate_);
}

void TxNetworkQueue::resetProgressDelegate(const std::weak_ptr<TxProgressDelegate>& indicator) {
    auto receiver = indicator.lock();
    if (!receiver || !receiver->respondsToSelector(kSetProgress)) return;
    // The block holds the indicator strongly, so it survives until the main thread has run it.
    performOnMain([receiver] { receiver->setProgress(0); });
}

void TxNetworkQueue::updateProgressIndicator(const std::weak_ptr<TxProgressDelegate>& indicator,
                                             std::uint64_t progress, std::uint64_t total) {
    auto receiver = indicator.lock();
    // A total of zero means no size is known yet; the indicator is left as it is and the division
    // is avoided.
    if (!receiver || total == 0 || !receiver->respondsToSelector(kSetProgress)) return;
    // Divided as doubles and narrowed only at the end, so large byte counts keep their precision:
    // 512 of 2048 gives 0.25.
    float value = static_cast<float>(static_cast<double>(progress) / static_cast<double>(total));
    performOnMain([receiver, value] { receiver->setProgress(value); });
}

// ---- Request events

// The queue is asked for credentials or a redirect decision only when its
// delegate can give one.
bool TxNetworkQueue::respondsToSelector(const std::string& selector) const {
    if (selector == kAuthenticationNeeded || selector == kProxyAuthenticationNeeded) {
        auto receiver = delegate();
        return receiver && receiver->respondsToSelector(selector);
    }
    if (selector == kWillRedirectToURL) {
        auto receiver = delegate();
        return !requestWillRedirectSelector_.empty() && receiver &&
               receiver->respondsToSelector(requestWillRedirectSelector_);
    }
    return TxHTTPRequestDelegate::respondsToSelector(selector) || TxProgressDelegate::respondsToSelector(selector);
}

void TxNetworkQueue::tellDelegate(const std::string& selector, TxHTTPRequest& request, const Value& argument) {
    auto receiver = delegate();
    // An empty selector means the delegate did not ask for this event, so it is dropped.
    if (selector.empty() || !receiver || !receiver->respondsToSelector(selector)) return;
    receiver->perform(selector, request, argument);
}

void TxNetworkQueue::requestStarted(TxHTTPRequest& request) { tellDelegate(requestDidStartSelector_, request); }

void TxNetworkQueue::requestDidReceiveResponseHeaders(TxHTTPRequest& request, const DictRef& headers) {
    tellDelegate(requestDidReceiveResponseHeadersSelector_, request, Value(headers));
}

void TxNetworkQueue::requestWillRedirectToURL(TxHTTPRequest& request, const std::string& url) {
    tellDelegate(requestWillRedirectSelector_, request, Value(url));
}

void TxNetworkQueue::requestFinished(TxHTTPRequest& request) {
    // Counted down before the delegate is told, so it sees the number still outstanding. If it
    // adds another request in its callback, the count rises again and requestEnded does not
    // announce the end.
    --requestsCount_;
    tellDelegate(requestDidFinishSelector_, request);
    requestEnded();
}

void TxNetworkQueue::requestFailed(TxHTTPRequest& request) {
    --requestsCount_;
    tellDelegate(requestDidFailSelector_, request);
    requestEnded();
    // Comes after the delegate has heard of the failure. With three requests added, the first
    // failure leaves 2 and cancels them; when the last one fails, nothing is left to cancel.
    if (shouldCancelAllRequestsOnFailure_ && requestsCount_ > 0) cancelAllOperations();
}

// Announces the end only at a count of zero.
void TxNetworkQueue::requestEnded() {
    auto receiver = delegate();
    if (requestsCount_ == 0 && receiver && !queueDidFinishSelector_.empty()) {
        receiver->queueSelector(queueDidFinishSelector_, *this);
    }
}

void TxNetworkQueue::authenticationNeededForRequest(TxHTTPRequest& request) {
    // Sent under the fixed name rather than a configurable selector, the same name
    // respondsToSelector checks on the delegate.
    tellDelegate(kAuthenticationNeeded, request);
}

void TxNetworkQueue::proxyAuthenticationNeededForRequest(TxHTTPRequest& request) {
    tellDelegate(kProxyAuthenticationNeeded, request);
}

// ---- Progress arithmetic: signed amounts wrap, so a negative one lowers the count.

void TxNetworkQueue::requestIncrementDownloadSizeBy(TxHTTPRequest&, std::int64_t amount) {
    // With a total of 100, an amount of -30 is added as 2^64 - 30 and the sum wraps round to 70.
    // This lets a request take back a size it announced earlier.
    totalBytesToDownload_ += static_cast<std::uint64_t>(amount);
}

void TxNetworkQueue::requestIncrementUploadSizeBy(TxHTTPRequest&, std::int64_t amount) {
    totalBytesToUpload_ += static_cast<std::uint64_t>(amount);
}

void TxNetworkQueue::requestDidReceiveBytes(TxHTTPRequest&, std::int64_t amount) {
    // The count is raised before the indicator is updated, so the ratio shown includes these
    // bytes.
    bytesDownloadedSoFar_ += static_cast<std::uint64_t>(amount);
    updateProgressIndicator(downloadProgressDelegate_, bytesDownloadedSoFar_, totalBytesToDownload_);
}

void TxNetworkQueue::requestDidSendBytes(TxHTTPRequest&, std::int64_t amount) {
    bytesUploadedSoFar_ += static_cast<std::uint64_t>(amount);
    updateProgressIndicator(uploadProgressDelegate_, bytesUploadedSoFar_, totalBytesToUpload_);
}

}  // namespace velora::transport

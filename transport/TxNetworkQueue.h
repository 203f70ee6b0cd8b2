#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/OperationQueue.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "transport/TxProgressDelegate.h"
#include "transport/Namespace.h"

namespace velora::transport {

class TxNetworkQueue;
using TxNetworkQueueRef = std::shared_ptr<TxNetworkQueue>;

// An operation queue for HTTP requests: at most four run at once, and it
// starts suspended until go(). It adds up the upload and download sizes and
// byte counts of its requests for one overall indicator per direction,
// forwards each request's events to one delegate under the selectors set
// here, tells it when the last request has ended and, by default, cancels
// the rest when one fails. Every request added reports to it as its queue.
//
// The requests report on the main thread, so the counts change there; the
// 64-bit counters are still read and written whole from any thread. The
// delegate and the indicators are not owned.
class TxNetworkQueue : public OperationQueue,
                       public TxHTTPRequestDelegate,
                       public TxProgressDelegate,
                       public std::enable_shared_from_this<TxNetworkQueue> {
public:
    static constexpr int kMaxConcurrentRequests = 4;
    static constexpr int kHEADRequestPriority = 10;
    static constexpr const char* kInvalidRequestException = "AttemptToAddInvalidRequest";
    static constexpr const char* kInvalidRequestReason =
        "Attempted to add an object that was not an TxHTTPRequest to an TxNetworkQueue";

    // A delegate names the selectors it answers; the queue sends them with
    // the request (and the headers or the new URL) or, for the last one,
    // with itself.
    class Delegate : public TxHTTPRequestDelegate {
    public:
        virtual void queueSelector(const std::string&, TxNetworkQueue&) {}
    };

    TxNetworkQueue();
    ~TxNetworkQueue() override;
    static TxNetworkQueueRef queue();

    void go();
    void reset();
    void cancelAllOperations() override;
    // Raises kInvalidRequestException for an operation that is not a request.
    void addOperation(const OperationRef& operation) override;
    void addHEADOperation(const OperationRef& operation);
    // A new queue with the same settings, no counts and no requests.
    TxNetworkQueueRef copy() const;

    std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<Delegate>& delegate) { delegate_ = delegate; }
    const std::string& requestDidStartSelector() const { return requestDidStartSelector_; }
    void setRequestDidStartSelector(std::string selector) { requestDidStartSelector_ = std::move(selector); }
    const std::string& requestDidReceiveResponseHeadersSelector() const { return requestDidReceiveResponseHeadersSelector_; }
    void setRequestDidReceiveResponseHeadersSelector(std::string selector) { requestDidReceiveResponseHeadersSelector_ = std::move(selector); }
    const std::string& requestWillRedirectSelector() const { return requestWillRedirectSelector_; }
    void setRequestWillRedirectSelector(std::string selector) { requestWillRedirectSelector_ = std::move(selector); }
    const std::string& requestDidFinishSelector() const { return requestDidFinishSelector_; }
    void setRequestDidFinishSelector(std::string selector) { requestDidFinishSelector_ = std::move(selector); }
    const std::string& requestDidFailSelector() const { return requestDidFailSelector_; }
    void setRequestDidFailSelector(std::string selector) { requestDidFailSelector_ = std::move(selector); }
    const std::string& queueDidFinishSelector() const { return queueDidFinishSelector_; }
    void setQueueDidFinishSelector(std::string selector) { queueDidFinishSelector_ = std::move(selector); }

    std::shared_ptr<TxProgressDelegate> uploadProgressDelegate() const { return uploadProgressDelegate_.lock(); }
    void setUploadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& indicator);
    std::shared_ptr<TxProgressDelegate> downloadProgressDelegate() const { return downloadProgressDelegate_.lock(); }
    void setDownloadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& indicator);

    std::uint64_t bytesUploadedSoFar() const { return bytesUploadedSoFar_; }
    std::uint64_t totalBytesToUpload() const { return totalBytesToUpload_; }
    std::uint64_t bytesDownloadedSoFar() const { return bytesDownloadedSoFar_; }
    std::uint64_t totalBytesToDownload() const { return totalBytesToDownload_; }
    bool shouldCancelAllRequestsOnFailure() const { return shouldCancelAllRequestsOnFailure_; }
    void setShouldCancelAllRequestsOnFailure(bool cancel) { shouldCancelAllRequestsOnFailure_ = cancel; }
    int requestsCount() const { return requestsCount_; }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool accurate) { showAccurateProgress_ = accurate; }
    DictRef userInfo() const { return userInfo_; }
    void setUserInfo(DictRef userInfo) { userInfo_ = std::move(userInfo); }

    // Request events.
    bool respondsToSelector(const std::string& selector) const override;
    void requestStarted(TxHTTPRequest& request) override;
    void requestDidReceiveResponseHeaders(TxHTTPRequest& request, const DictRef& headers) override;
    void requestWillRedirectToURL(TxHTTPRequest& request, const std::string& url) override;
    void requestFinished(TxHTTPRequest& request) override;
    void requestFailed(TxHTTPRequest& request) override;
    void authenticationNeededForRequest(TxHTTPRequest& request) override;
    void proxyAuthenticationNeededForRequest(TxHTTPRequest& request) override;

    // Progress events.
    TxProgressDelegate* progressDelegate() override { return this; }
    void requestDidReceiveBytes(TxHTTPRequest& request, std::int64_t amount) override;
    void requestDidSendBytes(TxHTTPRequest& request, std::int64_t amount) override;
    void requestIncrementDownloadSizeBy(TxHTTPRequest& request, std::int64_t amount) override;
    void requestIncrementUploadSizeBy(TxHTTPRequest& request, std::int64_t amount) override;

private:
    std::weak_ptr<Delegate> delegate_;
    std::string requestDidStartSelector_;
    std::string requestDidReceiveResponseHeadersSelector_;
    std::string requestWillRedirectSelector_;
    std::string requestDidFinishSelector_;
    std::string requestDidFailSelector_;
    std::string queueDidFinishSelector_;
    std::weak_ptr<TxProgressDelegate> uploadProgressDelegate_;
    std::weak_ptr<TxProgressDelegate> downloadProgressDelegate_;
    std::atomic<std::uint64_t> bytesUploadedSoFar_{0};
    std::atomic<std::uint64_t> totalBytesToUpload_{0};
    std::atomic<std::uint64_t> bytesDownloadedSoFar_{0};
    std::atomic<std::uint64_t> totalBytesToDownload_{0};
    bool shouldCancelAllRequestsOnFailure_ = true;
    std::atomic<int> requestsCount_{0};
    bool showAccurateProgress_ = false;
    DictRef userInfo_;

    std::shared_ptr<TxNetworkQueue> self();
    void tellDelegate(const std::string& selector, TxHTTPRequest& request, const Value& argument = {});
    void requestEnded();
    void resetProgressDelegate(const std::weak_ptr<TxProgressDelegate>& indicator);
    static void updateProgressIndicator(const std::weak_ptr<TxProgressDelegate>& indicator, std::uint64_t progress,
                                        std::uint64_t total);
};

}  // namespace velora::transport

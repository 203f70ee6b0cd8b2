#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Value.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "transport/Namespace.h"

namespace velora::transport {

class TxHTTPRequest;

// Who hears of a request's life and how: its delegate (not owned; told by
// the selectors the caller chose), its coordinating queue (told by the
// standard ones) and the caller's closures. Each report goes to the
// delegate, then the closure, then the queue, on the thread that calls it
// (the request calls it on the main thread). Owned by one request, which it
// names as the sender. The delegate and the queue may be set and read on any
// thread (a lock of the part's own, never held while telling); the rest
// belongs to the configuring thread until start.
class TxRequestReports {
public:
    using Block = std::function<void()>;
    using HeadersBlock = std::function<void(const DictRef&)>;
    using DataBlock = std::function<void(const Bytes&)>;

    explicit TxRequestReports(TxHTTPRequest& request) : request_(request) {}

    std::shared_ptr<TxHTTPRequestDelegate> delegate() const;
    void setDelegate(std::weak_ptr<TxHTTPRequestDelegate> delegate);
    std::shared_ptr<TxHTTPRequestDelegate> queue() const;
    void setQueue(std::shared_ptr<TxHTTPRequestDelegate> queue);
    const std::string& didStartSelector() const { return didStartSelector_; }
    void setDidStartSelector(std::string selector) { didStartSelector_ = std::move(selector); }
    const std::string& didReceiveResponseHeadersSelector() const { return didReceiveResponseHeadersSelector_; }
    void setDidReceiveResponseHeadersSelector(std::string selector) {
        didReceiveResponseHeadersSelector_ = std::move(selector);
    }
    const std::string& didFinishSelector() const { return didFinishSelector_; }
    void setDidFinishSelector(std::string selector) { didFinishSelector_ = std::move(selector); }
    const std::string& didFailSelector() const { return didFailSelector_; }
    void setDidFailSelector(std::string selector) { didFailSelector_ = std::move(selector); }
    const std::string& didReceiveDataSelector() const { return didReceiveDataSelector_; }
    void setDidReceiveDataSelector(std::string selector) { didReceiveDataSelector_ = std::move(selector); }
    void setStartedBlock(Block block) { startedBlock_ = std::move(block); }
    void setHeadersReceivedBlock(HeadersBlock block) { headersReceivedBlock_ = std::move(block); }
    void setCompletionBlock(Block block) { completionBlock_ = std::move(block); }
    void setFailedBlock(Block block) { failureBlock_ = std::move(block); }
    void setDataReceivedBlock(DataBlock block) { dataReceivedBlock_ = std::move(block); }
    // What a copy of the request reports to.
    void copyTo(TxRequestReports& other) const;

    // Whether a report of the start, or of the reply head, would reach
    // anyone: the request asks before it hops to the main thread with it.
    bool hearsStart() const;
    bool hearsResponseHeaders() const;
    void started();
    void receivedResponseHeaders(const DictRef& headers);
    void finished();
    void failed();
    void receivedData(const Bytes& data);
    // Body bytes go to the delegate or a closure instead of the request.
    bool delegateReceivesData() const;
    void tellDelegate(const std::string& selector, const Value& argument);
    void tellQueue(const std::string& selector, const Value& argument);
    // Nobody hears anything more; the closures die on the main thread, where they were meant to run.
    void clear();

private:
    TxHTTPRequest& request_;
    bool hears(const std::string& delegateSelector, bool hasBlock, const char* queueSelector) const;

    mutable std::mutex lock_;
    std::weak_ptr<TxHTTPRequestDelegate> delegate_;
    std::shared_ptr<TxHTTPRequestDelegate> queue_;
    std::string didStartSelector_ = TxHTTPRequestDelegate::kRequestStarted;
    std::string didReceiveResponseHeadersSelector_ = TxHTTPRequestDelegate::kDidReceiveResponseHeaders;
    std::string didFinishSelector_ = TxHTTPRequestDelegate::kRequestFinished;
    std::string didFailSelector_ = TxHTTPRequestDelegate::kRequestFailed;
    std::string didReceiveDataSelector_ = TxHTTPRequestDelegate::kDidReceiveData;
    Block startedBlock_;
    HeadersBlock headersReceivedBlock_;
    Block completionBlock_;
    Block failureBlock_;
    DataBlock dataReceivedBlock_;
};

}  // namespace velora::transport

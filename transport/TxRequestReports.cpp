/*
 * Passes the events of a request to its delegate, its closures and its queue. Every report runs
 * synchronously on the calling thread, and a receiver that does not respond to the selector is
 * skipped. The delegate and queue are copied out under lock_ and called after it is released, so a
 * receiver may replace either of them from inside a report. After clear() the reports find no
 * receiver and do nothing.
 */
#include "transport/TxRequestReports.h"

#include <tuple>

#include "platform/foundation/RunLoop.h"
#include "transport/Namespace.h"

namespace velora::transport {

std::shared_ptr<TxHTTPRequestDelegate> TxRequestReports::delegate() const {
    std::lock_guard guard(lock_);
    // Turns the weak reference into a strong one, which keeps the delegate alive while it is being
    // told; null once it is gone.
    return delegate_.lock();
}

void TxRequestReports::setDelegate(std::weak_ptr<TxHTTPRequestDelegate> delegate) {
    std::lock_guard guard(lock_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<TxHTTPRequestDelegate> TxRequestReports::queue() const {
    std::lock_guard guard(lock_);
    return queue_;
}

void TxRequestReports::setQueue(std::shared_ptr<TxHTTPRequestDelegate> queue) {
    std::lock_guard guard(lock_);
    queue_ = std::move(queue);
}

void TxRequestReports::copyTo(TxRequestReports& other) const {
    // delegate() has released this object's lock before setDelegate() takes the other's, so the
    // two are not held together and opposite copies cannot deadlock. The queue and the closures
    // are not passed on.
    other.setDelegate(delegate());
    other.didStartSelector_ = didStartSelector_;
    other.didFinishSelector_ = didFinishSelector_;
    other.didFailSelector_ = didFailSelector_;
}

void TxRequestReports::tellDelegate(const std::string& selector, const Value& argument) {
    auto receiver = delegate();
    if (receiver && receiver->respondsToSelector(selector)) receiver->perform(selector, request_, argument);
}

void TxRequestReports::tellQueue(const std::string& selector, const Value& argument) {
    auto receiver = queue();
    if (receiver && receiver->respondsToSelector(selector)) receiver->perform(selector, request_, argument);
}

// The delegate is checked under the selector the caller chose, the queue under the standard one,
// matching how the reports are sent. A change to who is told in started() or
// receivedResponseHeaders() has to be made here as well, or a report may be skipped although
// someone listens.
bool TxRequestReports::hears(const std::string& delegateSelector, bool hasBlock, const char* queueSelector) const {
    auto receiver = delegate();
    if (hasBlock || (receiver && receiver->respondsToSelector(delegateSelector))) return true;
    auto coordinator = queue();
    return coordinator && coordinator->respondsToSelector(queueSelector);
}

bool TxRequestReports::hearsStart() const {
    return hears(didStartSelector_, startedBlock_ != nullptr, TxHTTPRequestDelegate::kRequestStarted);
}

bool TxRequestReports::hearsResponseHeaders() const {
    return hears(didReceiveResponseHeadersSelector_, headersReceivedBlock_ != nullptr,
                 TxHTTPRequestDelegate::kDidReceiveResponseHeaders);
}

void TxRequestReports::started() {
    tellDelegate(didStartSelector_, {});
    if (startedBlock_) startedBlock_();
    tellQueue(TxHTTPRequestDelegate::kRequestStarted, {});
}

void TxRequestReports::receivedResponseHeaders(const DictRef& headers) {
    tellDelegate(didReceiveResponseHeadersSelector_, Value(headers));
    if (headersReceivedBlock_) headersReceivedBlock_(headers);
    tellQueue(TxHTTPRequestDelegate::kDidReceiveResponseHeaders, Value(headers));
}

void TxRequestReports::finished() {
    tellDelegate(didFinishSelector_, {});
    if (completionBlock_) completionBlock_();
    tellQueue(TxHTTPRequestDelegate::kRequestFinished, {});
}

void TxRequestReports::failed() {
    tellDelegate(didFailSelector_, {});
    if (failureBlock_) failureBlock_();
    tellQueue(TxHTTPRequestDelegate::kRequestFailed, {});
}

// The queue is not told of body data, and delegateReceivesData() accordingly leaves it out.
void TxRequestReports::receivedData(const Bytes& data) {
    tellDelegate(didReceiveDataSelector_, Value(data));
    if (dataReceivedBlock_) dataReceivedBlock_(data);
}

bool TxRequestReports::delegateReceivesData() const {
    auto receiver = delegate();
    // The selector is looked up on each call, so changing the delegate or the selector changes the
    // answer.
    return (receiver && receiver->respondsToSelector(didReceiveDataSelector_)) || dataReceivedBlock_;
}

void TxRequestReports::clear() {
    setDelegate({});
    setQueue(nullptr);
    // Exchanging each closure for null empties the members at once, so later reports find none.
    // The shared pointer lets the task given to performOnMain() be copied without copying the
    // closures and what they captured.
    auto blocks = std::make_shared<std::tuple<Block, HeadersBlock, Block, Block, DataBlock>>(
        std::exchange(startedBlock_, nullptr), std::exchange(headersReceivedBlock_, nullptr),
        std::exchange(completionBlock_, nullptr), std::exchange(failureBlock_, nullptr),
        std::exchange(dataReceivedBlock_, nullptr));
    performOnMain([blocks]() mutable { blocks.reset(); });
}

}  // namespace velora::transport

// Progress reporting of TxHTTPRequest: byte counts and sizes to the queue,
// the progress delegates and the closures (main thread), and the system's
// own fractions to the delegate (network thread).
#include "transport/TxHTTPRequest.h"

#include <tuple>

#include "transport/Namespace.h"

namespace velora::transport {

// The delegate is held weakly: setting it does not keep it alive, and this returns null once it is
// gone.
std::shared_ptr<TxProgressDelegate> TxHTTPRequest::uploadProgressDelegate() const {
    Lock lock(cancelledLock_);
    return uploadProgressDelegate_.lock();
}

void TxHTTPRequest::setUploadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& delegate) {
    Lock lock(cancelledLock_);
    uploadProgressDelegate_ = delegate;
}

std::shared_ptr<TxProgressDelegate> TxHTTPRequest::downloadProgressDelegate() const {
    Lock lock(cancelledLock_);
    return downloadProgressDelegate_.lock();
}

void TxHTTPRequest::setDownloadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& delegate) {
    Lock lock(cancelledLock_);
    downloadProgressDelegate_ = delegate;
}

void TxHTTPRequest::setBytesReceivedBlock(BytesBlock block) { bytesReceivedBlock_ = std::move(block); }
void TxHTTPRequest::setBytesSentBlock(BytesBlock block) { bytesSentBlock_ = std::move(block); }
void TxHTTPRequest::setDownloadSizeIncrementedBlock(SizeBlock block) { downloadSizeIncrementedBlock_ = std::move(block); }
void TxHTTPRequest::setUploadSizeIncrementedBlock(SizeBlock block) { uploadSizeIncrementedBlock_ = std::move(block); }

void TxHTTPRequest::releaseProgressAndRedirectBlocksOnMainThread() {
    auto blocks = std::make_shared<std::tuple<BytesBlock, BytesBlock, SizeBlock, SizeBlock, Block>>(
        std::move(bytesReceivedBlock_), std::move(bytesSentBlock_), std::move(downloadSizeIncrementedBlock_),
        std::move(uploadSizeIncrementedBlock_), redirects_.takeRedirectedBlock());
    // A moved-from closure is not sure to be empty, so each member is set to null. Reports already
    // queued test the member again before calling and then do nothing.
    bytesReceivedBlock_ = nullptr;
    bytesSentBlock_ = nullptr;
    downloadSizeIncrementedBlock_ = nullptr;
    uploadSizeIncrementedBlock_ = nullptr;
    performOnMain([blocks]() mutable { blocks.reset(); });
}

// Finds the current receiver for a target, or null if there is none. The result owns a reference,
// so the receiver cannot vanish while the caller uses it.
std::shared_ptr<TxProgressDelegate> TxHTTPRequest::progressReceiver(ProgressTarget target) {
    Lock lock(cancelledLock_);
    switch (target) {
    case ProgressTarget::Queue: {
        TxProgressDelegate* receiver = queue_ ? queue_->progressDelegate() : nullptr;
        // This pointer shares ownership of the queue but points at its progress delegate, so the
        // queue stays alive while the receiver is in use.
        return receiver ? std::shared_ptr<TxProgressDelegate>(queue_, receiver) : nullptr;
    }
    case ProgressTarget::UploadDelegate: return uploadProgressDelegate_.lock();
    case ProgressTarget::DownloadDelegate: return downloadProgressDelegate_.lock();
    }
    return nullptr;
}

// The receiver is looked up again on the main thread, so one cleared in the
// meantime (clearDelegatesAndCancel) hears nothing.
void TxHTTPRequest::tellProgress(ProgressTarget target, const char* selector, std::int64_t amount) {
    // Spares a trip to the main thread when nobody listens. The selector is captured as a bare
    // pointer, so its text must outlive the queued call.
    if (!progressReceiver(target)) return;
    performOnMainThread([this, target, selector, amount] {
        auto receiver = progressReceiver(target);
        if (receiver && receiver->respondsToSelector(selector)) receiver->perform(selector, *this, amount);
    });
}

void TxHTTPRequest::updateProgressIndicator(ProgressTarget target, std::uint64_t progress, std::uint64_t total) {
    // A zero total would mean dividing by zero. Callers that want the indicator back at its start
    // pass 0 of 1.
    if (total == 0 || !progressReceiver(target)) return;
    float value = static_cast<float>(static_cast<double>(progress) / static_cast<double>(total));
    performOnMainThread([this, target, value] {
        auto indicator = progressReceiver(target);
        if (indicator && indicator->respondsToSelector(TxProgressDelegate::kSetProgress)) indicator->setProgress(value);
    });
}

// Nothing is reported while the total is unknown or zero: a fraction of it has no value.
void TxHTTPRequest::tellDelegateFraction(const std::string& selector, std::uint64_t done, std::uint64_t total) {
    if (total == 0) return;
    float fraction = static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
    auto receiver = delegate();
    if (receiver && receiver->respondsToSelector(selector)) receiver->perform(selector, *this, Value(fraction));
}

// A HEAD request made for a main request reports no progress of its own.
void TxHTTPRequest::resetProgressIndicators() {
    if (mainRequest()) return;
    if (shouldResetUploadProgress_) {
        // With accurate progress the queue's expected upload grows by the body's length; otherwise
        // each request counts as one unit, matched by the amount of 1 sent on completion.
        incrementUploadSizeBy(showAccurateProgress_ ? static_cast<std::int64_t>(postLength()) : 1);
        updateProgressIndicator(ProgressTarget::UploadDelegate, 0, 1);
    }
    // A resumed download keeps its indicator, as part of the file is already there.
    if (shouldResetDownloadProgress_ && partialDownloadSize() == 0) {
        updateProgressIndicator(ProgressTarget::DownloadDelegate, 0, 1);
    }
}

void TxHTTPRequest::updateProgressIndicators() {
    if (mainRequest()) return;
    // Without accurate progress nothing is sent until the request is complete, and
    // updatedProgress_ then stops a second report.
    if (!showAccurateProgress_ && !(complete_ && !updatedProgress_)) return;
    if (isUpLoad_) updateUploadProgress();
    else updateDownloadProgress();
}

void TxHTTPRequest::updateDownloadProgress() {
    // The body of a reply that will be redirected is not counted, and a reply of unknown length
    // has to wait for completion.
    if (!responseHeaders() || redirects_.needsRedirect() || (contentLength_ == 0 && !complete_)) return;
    // Bytes from an earlier partial download count on both sides: with 1000 on disk, 4000 to come
    // and 500 read, this is 1500 of 5000, or 0.3.
    const std::uint64_t bytesSoFar = totalBytesRead_ + partialDownloadSize();
    const std::uint64_t total = contentLength_ + partialDownloadSize();
    std::int64_t amount = 1;
    if (showAccurateProgress_ && contentLength_ > 0) {
        // Only the growth since the last report is sent: if lastBytesRead_ was 1200 and 1500 are
        // there now, the amount is 300.
        amount = static_cast<std::int64_t>(bytesSoFar) - static_cast<std::int64_t>(lastBytesRead_.load());
        if (amount == 0) return;
    } else {
        updatedProgress_ = true;
    }
    tellProgress(ProgressTarget::Queue, TxProgressDelegate::kDidReceiveBytes, amount);
    tellProgress(ProgressTarget::DownloadDelegate, TxProgressDelegate::kDidReceiveBytes, amount);
    if (isShowProgress_) tellDelegateFraction(didDownProgressSelector_, bytesSoFar, total);
    // Tested here to avoid a needless call and again on the main thread, because the closure may
    // have been released in between.
    if (bytesReceivedBlock_) {
        performOnMainThread([this, amount, total] {
            if (bytesReceivedBlock_) bytesReceivedBlock_(amount, total);
        });
    }
    // Moved on only after the amount was worked out; otherwise the next difference would be wrong.
    lastBytesRead_ = bytesSoFar;
}

void TxHTTPRequest::updateUploadProgress() {
    if (cancelled_ || totalBytesSent_ == 0) return;
    // The first count includes what the platform buffered at once; that part is not progress.
    if (uploadBufferSize_ == 0 && totalBytesSent_ != postLength()) {
        // With a body of 100000 and a first count of 32000, the expected upload size shrinks by
        // 32000. A body sent whole in the first count skips this step, so all of it is reported as
        // progress.
        uploadBufferSize_ = totalBytesSent_;
        incrementUploadSizeBy(-static_cast<std::int64_t>(uploadBufferSize_));
    }
    std::int64_t amount = 1;
    if (showAccurateProgress_) {
        // While lastBytesSent_ is zero, a partial count is not reported. This method reads
        // lastBytesSent_ but does not advance it, unlike updateDownloadProgress with
        // lastBytesRead_, so it must be moved on elsewhere between reports.
        if (totalBytesSent_ != postLength() && lastBytesSent_ == 0) return;
        amount = static_cast<std::int64_t>(totalBytesSent_.load()) - static_cast<std::int64_t>(lastBytesSent_.load());
    } else {
        updatedProgress_ = true;
    }
    if (amount == 0) return;
    tellProgress(ProgressTarget::Queue, TxProgressDelegate::kDidSendBytes, amount);
    tellProgress(ProgressTarget::UploadDelegate, TxProgressDelegate::kDidSendBytes, amount);
    if (isShowProgress_) {
        // The buffered part is taken off both sides: with 66000 of 100000 sent and 32000 buffered,
        // the delegate gets 34000 of 68000, or 0.5.
        tellDelegateFraction(didUpProgressSelector_, totalBytesSent_ - uploadBufferSize_, postLength() - uploadBufferSize_);
    }
    if (bytesSentBlock_) {
        performOnMainThread([this, amount] {
            if (bytesSentBlock_) bytesSentBlock_(amount, postLength());
        });
    }
}

void TxHTTPRequest::incrementDownloadSizeBy(std::int64_t amount) {
    tellProgress(ProgressTarget::Queue, TxProgressDelegate::kIncrementDownloadSizeBy, amount);
    tellProgress(ProgressTarget::DownloadDelegate, TxProgressDelegate::kIncrementDownloadSizeBy, amount);
    if (!downloadSizeIncrementedBlock_) return;
    performOnMainThread([this, amount] {
        if (downloadSizeIncrementedBlock_) downloadSizeIncrementedBlock_(amount);
    });
}

// The amount may be negative: updateUploadProgress uses that to take the buffered bytes back out
// of the expected size.
void TxHTTPRequest::incrementUploadSizeBy(std::int64_t amount) {
    tellProgress(ProgressTarget::Queue, TxProgressDelegate::kIncrementUploadSizeBy, amount);
    tellProgress(ProgressTarget::UploadDelegate, TxProgressDelegate::kIncrementUploadSizeBy, amount);
    if (!uploadSizeIncrementedBlock_) return;
    performOnMainThread([this, amount] {
        if (uploadSizeIncrementedBlock_) uploadSizeIncrementedBlock_(amount);
    });
}

// Takes back what was reported by sending a negative count: after 50000 bytes sent, receivers get
// -50000. totalBytesSent_ itself is left as it is, so resetting it is up to the caller, and only
// after this call.
void TxHTTPRequest::removeUploadProgressSoFar() {
    const std::int64_t amount = -static_cast<std::int64_t>(totalBytesSent_.load());
    tellProgress(ProgressTarget::Queue, TxProgressDelegate::kDidSendBytes, amount);
    tellProgress(ProgressTarget::UploadDelegate, TxProgressDelegate::kDidSendBytes, amount);
    updateProgressIndicator(ProgressTarget::UploadDelegate, 0, postLength());
    if (!bytesSentBlock_) return;
    performOnMainThread([this, amount] {
        if (bytesSentBlock_) bytesSentBlock_(amount, postLength());
    });
}

}  // namespace velora::transport

/*
 * Turns the exchange's running counts into amounts for the queue, the matching progress delegate
 * and the closure set for that event. update() decides whether anything is due and picks the
 * direction; a download is measured against lastBytesRead_, kept here, while an upload relies on
 * the caller's lastBytesSent. tell() and updateIndicator() look for a receiver first on the
 * calling thread and again on the main thread, whereas tellDelegateFraction() calls the request's
 * delegate directly.
 */
#include "transport/TxProgressReporter.h"

#include <tuple>

#include "platform/foundation/RunLoop.h"
#include "transport/TxRequestBody.h"
#include "transport/TxRequestReports.h"
#include "transport/Namespace.h"

namespace velora::transport {

TxProgressReporter::TxProgressReporter(TxHTTPRequest& request, const TxRequestReports& reports,
                                       const TxRequestBody& body, MainThreadHop hop)
    : request_(request), reports_(reports), body_(body), onMainThread_(std::move(hop)) {}

// std::exchange leaves each member null, so a queued report that runs later finds no closure and
// skips its call. This goes through performOnMain rather than onMainThread_, because that hop may
// drop its block once the request is gone.
void TxProgressReporter::releaseBlocksOnMainThread(Block alsoRelease) {
    auto blocks = std::make_shared<std::tuple<BytesBlock, BytesBlock, SizeBlock, SizeBlock, Block>>(
        std::exchange(bytesReceivedBlock_, nullptr), std::exchange(bytesSentBlock_, nullptr),
        std::exchange(downloadSizeIncrementedBlock_, nullptr), std::exchange(uploadSizeIncrementedBlock_, nullptr),
        std::move(alsoRelease));
    performOnMain([blocks]() mutable { blocks.reset(); });
}

std::shared_ptr<TxProgressDelegate> TxProgressReporter::uploadProgressDelegate() const {
    // A weak_ptr may not be read and assigned concurrently, so the getters and setters of both
    // delegates share this mutex. lock() yields null once the delegate has been destroyed.
    std::lock_guard guard(delegatesLock_);
    return uploadProgressDelegate_.lock();
}

void TxProgressReporter::setUploadProgressDelegate(std::weak_ptr<TxProgressDelegate> delegate) {
    std::lock_guard guard(delegatesLock_);
    uploadProgressDelegate_ = std::move(delegate);
}

std::shared_ptr<TxProgressDelegate> TxProgressReporter::downloadProgressDelegate() const {
    std::lock_guard guard(delegatesLock_);
    return downloadProgressDelegate_.lock();
}

void TxProgressReporter::setDownloadProgressDelegate(std::weak_ptr<TxProgressDelegate> delegate) {
    std::lock_guard guard(delegatesLock_);
    downloadProgressDelegate_ = std::move(delegate);
}

std::shared_ptr<TxProgressDelegate> TxProgressReporter::receiver(Target target) const {
    switch (target) {
    case Target::Queue: {
        auto queue = reports_.queue();
        TxProgressDelegate* receiver = queue ? queue->progressDelegate() : nullptr;
        // The aliasing constructor shares ownership of the queue while pointing at its delegate,
        // so the queue stays alive for as long as the caller holds the result.
        return receiver ? std::shared_ptr<TxProgressDelegate>(queue, receiver) : nullptr;
    }
    case Target::UploadDelegate: return uploadProgressDelegate();
    case Target::DownloadDelegate: return downloadProgressDelegate();
    }
    return nullptr;
}

// The first lookup only saves a hop when nobody listens; the one on the main thread decides. The
// selector is captured as a bare pointer, so it must outlive the hop, as the string constants of
// TxProgressDelegate do.
void TxProgressReporter::tell(Target target, const char* selector, std::int64_t amount) {
    if (!receiver(target)) return;
    onMainThread_([this, target, selector, amount] {
        auto found = receiver(target);
        if (found && found->respondsToSelector(selector)) found->perform(selector, request_, amount);
    });
}

void TxProgressReporter::updateIndicator(Target target, std::uint64_t progress, std::uint64_t total) {
    // A zero total would make the division meaningless, so the indicator is then left where it
    // stands.
    if (total == 0 || !receiver(target)) return;
    float value = static_cast<float>(static_cast<double>(progress) / static_cast<double>(total));
    onMainThread_([this, target, value] {
        auto indicator = receiver(target);
        if (indicator && indicator->respondsToSelector(TxProgressDelegate::kSetProgress)) indicator->setProgress(value);
    });
}

// Nothing is reported while the total is unknown or zero: a fraction of it has no value.
void TxProgressReporter::tellDelegateFraction(const std::string& selector, std::uint64_t done, std::uint64_t total) {
    if (total == 0) return;
    float fraction = static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
    auto delegate = reports_.delegate();
    if (delegate && delegate->respondsToSelector(selector)) delegate->perform(selector, request_, Value(fraction));
}

void TxProgressReporter::reset(const Counts& counts) {
    if (shouldResetUploadProgress_) {
        // Without accurate progress the whole upload is announced as size 1, matching the single
        // step of 1 that updateUpload() later reports.
        incrementUploadSizeBy(showAccurateProgress_ ? static_cast<std::int64_t>(counts.postLength) : 1);
        // 0 of 1 gives the value 0; the total of 1 is there to pass the zero check in
        // updateIndicator().
        updateIndicator(Target::UploadDelegate, 0, 1);
    }
    // A download resumed from partial data keeps its indicator, since part of it is already done.
    if (shouldResetDownloadProgress_ && counts.partialDownloadSize == 0) {
        updateIndicator(Target::DownloadDelegate, 0, 1);
    }
}

void TxProgressReporter::update(const Counts& counts) {
    // With accurate progress off, calls are ignored until the transfer is complete, and
    // updatedProgress_ then keeps the single step from being reported again.
    if (!showAccurateProgress_ && !(counts.complete && !updatedProgress_)) return;
    if (isUpLoad_) updateUpload(counts);
    else updateDownload(counts);
}

void TxProgressReporter::updateDownload(const Counts& counts) {
    // Without a content length there is nothing to measure against until the transfer completes,
    // and the body of a redirecting reply does not count as progress.
    if (!counts.headersRead || counts.redirecting || (counts.contentLength == 0 && !counts.complete)) return;
    const std::uint64_t bytesSoFar = counts.bytesRead + counts.partialDownloadSize;
    const std::uint64_t total = counts.contentLength + counts.partialDownloadSize;
    std::int64_t amount = 1;
    if (showAccurateProgress_ && counts.contentLength > 0) {
        // With 100 bytes resumed, 50 read, a content length of 400 and lastBytesRead_ at 100,
        // bytesSoFar is 150, total is 500 and the amount is 50. The subtraction is signed, so a
        // count that fell back gives a negative amount instead of wrapping.
        amount = static_cast<std::int64_t>(bytesSoFar) - static_cast<std::int64_t>(lastBytesRead_.load());
        if (amount == 0) return;
    } else {
        // This branch also serves accurate mode when a completed reply had no length: the amount
        // stays 1, and with no partial data the total is 0, so no fraction is sent.
        updatedProgress_ = true;
    }
    tell(Target::Queue, TxProgressDelegate::kDidReceiveBytes, amount);
    tell(Target::DownloadDelegate, TxProgressDelegate::kDidReceiveBytes, amount);
    if (isShowProgress_) tellDelegateFraction(didDownProgressSelector_, bytesSoFar, total);
    if (bytesReceivedBlock_) {
        onMainThread_([this, amount, total] {
            // The closure is tested again here because releaseBlocksOnMainThread() may have
            // emptied it since the report was queued.
            if (bytesReceivedBlock_) bytesReceivedBlock_(amount, total);
        });
    }
    // Stored after the amount is worked out; storing it earlier would make each difference zero.
    lastBytesRead_ = bytesSoFar;
}

void TxProgressReporter::updateUpload(const Counts& counts) {
    if (counts.cancelled || counts.bytesSent == 0) return;
    // The first count includes what the platform buffered at once; that part is not progress.
    if (uploadBufferSize_ == 0 && counts.bytesSent != counts.postLength) {
        // With 32 of 100 bytes counted at first, the buffer size becomes 32 and the announced
        // upload size shrinks by 32 to 68. A body counted whole at once skips this, and its buffer
        // size stays 0.
        uploadBufferSize_ = counts.bytesSent;
        incrementUploadSizeBy(-static_cast<std::int64_t>(uploadBufferSize_));
    }
    std::int64_t amount = 1;
    if (showAccurateProgress_) {
        // The first partial count holds just the buffered bytes, so it is not reported as sent. A
        // body that went out whole passes, as no later count would report it.
        if (counts.bytesSent != counts.postLength && counts.lastBytesSent == 0) return;
        amount = static_cast<std::int64_t>(counts.bytesSent) - static_cast<std::int64_t>(counts.lastBytesSent);
    } else {
        updatedProgress_ = true;
    }
    if (amount == 0) return;
    tell(Target::Queue, TxProgressDelegate::kDidSendBytes, amount);
    tell(Target::UploadDelegate, TxProgressDelegate::kDidSendBytes, amount);
    if (isShowProgress_) {
        // The buffered part is taken off both sides: with 32 buffered of 100, a count of 66 gives
        // 34 of 68, or 0.5.
        tellDelegateFraction(didUpProgressSelector_, counts.bytesSent - uploadBufferSize_,
                             counts.postLength - uploadBufferSize_);
    }
    if (bytesSentBlock_) {
        onMainThread_([this, amount] {
            if (bytesSentBlock_) bytesSentBlock_(amount, body_.length());
        });
    }
}

void TxProgressReporter::incrementDownloadSizeBy(std::int64_t amount) {
    tell(Target::Queue, TxProgressDelegate::kIncrementDownloadSizeBy, amount);
    tell(Target::DownloadDelegate, TxProgressDelegate::kIncrementDownloadSizeBy, amount);
    if (!downloadSizeIncrementedBlock_) return;
    onMainThread_([this, amount] {
        if (downloadSizeIncrementedBlock_) downloadSizeIncrementedBlock_(amount);
    });
}

// The amount may be negative, which shrinks the expected size, as updateUpload() does for the
// buffered part.
void TxProgressReporter::incrementUploadSizeBy(std::int64_t amount) {
    tell(Target::Queue, TxProgressDelegate::kIncrementUploadSizeBy, amount);
    tell(Target::UploadDelegate, TxProgressDelegate::kIncrementUploadSizeBy, amount);
    if (!uploadSizeIncrementedBlock_) return;
    onMainThread_([this, amount] {
        if (uploadSizeIncrementedBlock_) uploadSizeIncrementedBlock_(amount);
    });
}

void TxProgressReporter::removeUploadProgressSoFar(const Counts& counts) {
    // After 60 bytes sent the amount is -60, so receivers that add up amounts come back to where
    // they were before that attempt.
    const std::int64_t amount = -static_cast<std::int64_t>(counts.bytesSent);
    tell(Target::Queue, TxProgressDelegate::kDidSendBytes, amount);
    tell(Target::UploadDelegate, TxProgressDelegate::kDidSendBytes, amount);
    updateIndicator(Target::UploadDelegate, 0, counts.postLength);
    if (!bytesSentBlock_) return;
    onMainThread_([this, amount] {
        if (bytesSentBlock_) bytesSentBlock_(amount, body_.length());
    });
}

}  // namespace velora::transport

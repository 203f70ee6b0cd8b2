#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "transport/TxHTTPRequestDelegate.h"
#include "transport/TxProgressDelegate.h"
#include "transport/Namespace.h"

namespace velora::transport {

class TxHTTPRequest;
class TxRequestBody;
class TxRequestReports;

// The progress a request reports: byte counts and size increments to its
// queue, its progress delegates and its closures, on the main thread (the
// receiver is looked up again there, so one cleared in the meantime hears
// nothing); with isShowProgress the delegate also hears the fraction done
// (0 to 1) at once, on the network thread. Without an accurate count (no
// length, or showAccurateProgress off) a transfer counts as one step,
// reported when complete. Owned by one request, which it names as the
// sender, beside the request's reports (its queue and delegate hear progress
// too) and body (the upload's length); its counts come from the request's
// exchange on the network thread, which also passes the way to the main
// thread. The progress delegates may be set and read on any thread.
class TxProgressReporter {
public:
    using Block = std::function<void()>;
    using BytesBlock = std::function<void(std::int64_t amount, std::uint64_t total)>;
    using SizeBlock = std::function<void(std::int64_t amount)>;
    // Runs a report on the main thread, or drops it when the request is gone.
    using MainThreadHop = std::function<void(Block)>;

    // What the exchange has counted so far.
    struct Counts {
        bool headersRead = false;
        bool redirecting = false;
        bool complete = false;
        bool cancelled = false;
        std::uint64_t contentLength = 0;
        std::uint64_t bytesRead = 0;
        std::uint64_t partialDownloadSize = 0;
        std::uint64_t bytesSent = 0;
        std::uint64_t lastBytesSent = 0;
        std::uint64_t postLength = 0;
    };

    TxProgressReporter(TxHTTPRequest& request, const TxRequestReports& reports, const TxRequestBody& body,
                       MainThreadHop hop);

    bool isShowProgress() const { return isShowProgress_; }
    void setIsShowProgress(bool show) { isShowProgress_ = show; }
    bool isUpLoad() const { return isUpLoad_; }
    void setIsUpLoad(bool upload) { isUpLoad_ = upload; }
    const std::string& didDownProgressSelector() const { return didDownProgressSelector_; }
    void setDidDownProgressSelector(std::string selector) { didDownProgressSelector_ = std::move(selector); }
    const std::string& didUpProgressSelector() const { return didUpProgressSelector_; }
    void setDidUpProgressSelector(std::string selector) { didUpProgressSelector_ = std::move(selector); }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool accurate) { showAccurateProgress_ = accurate; }
    bool updatedProgress() const { return updatedProgress_; }
    bool shouldResetDownloadProgress() const { return shouldResetDownloadProgress_; }
    void setShouldResetDownloadProgress(bool reset) { shouldResetDownloadProgress_ = reset; }
    bool shouldResetUploadProgress() const { return shouldResetUploadProgress_; }
    void setShouldResetUploadProgress(bool reset) { shouldResetUploadProgress_ = reset; }
    // Any thread.
    std::shared_ptr<TxProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(std::weak_ptr<TxProgressDelegate> delegate);
    std::shared_ptr<TxProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::weak_ptr<TxProgressDelegate> delegate);
    std::uint64_t lastBytesRead() const { return lastBytesRead_; }
    void forgetBytesRead() { lastBytesRead_ = 0; }
    // The bytes the platform buffered at once when the upload began.
    std::uint64_t uploadBufferSize() const { return uploadBufferSize_; }
    void setUploadBufferSize(std::uint64_t size) { uploadBufferSize_ = size; }
    void setBytesReceivedBlock(BytesBlock block) { bytesReceivedBlock_ = std::move(block); }
    void setBytesSentBlock(BytesBlock block) { bytesSentBlock_ = std::move(block); }
    void setDownloadSizeIncrementedBlock(SizeBlock block) { downloadSizeIncrementedBlock_ = std::move(block); }
    void setUploadSizeIncrementedBlock(SizeBlock block) { uploadSizeIncrementedBlock_ = std::move(block); }

    // A new exchange starts: the upload's size, and both indicators at zero.
    void reset(const Counts& counts);
    void update(const Counts& counts);
    void updateDownload(const Counts& counts);
    void updateUpload(const Counts& counts);
    void incrementDownloadSizeBy(std::int64_t amount);
    void incrementUploadSizeBy(std::int64_t amount);
    // Takes back what an earlier attempt reported as sent.
    void removeUploadProgressSoFar(const Counts& counts);
    // The closures die on the main thread, where they were meant to run,
    // together with `alsoRelease`.
    void releaseBlocksOnMainThread(Block alsoRelease);

private:
    enum class Target { Queue, UploadDelegate, DownloadDelegate };

    TxHTTPRequest& request_;
    const TxRequestReports& reports_;
    const TxRequestBody& body_;
    MainThreadHop onMainThread_;
    std::atomic<bool> isShowProgress_{false};
    std::atomic<bool> isUpLoad_{false};
    std::string didDownProgressSelector_ = TxHTTPRequestDelegate::kDownProgress;
    std::string didUpProgressSelector_ = TxHTTPRequestDelegate::kUpProgress;
    bool showAccurateProgress_ = true;
    bool updatedProgress_ = false;
    bool shouldResetDownloadProgress_ = true;
    bool shouldResetUploadProgress_ = true;
    mutable std::mutex delegatesLock_;
    std::weak_ptr<TxProgressDelegate> uploadProgressDelegate_;
    std::weak_ptr<TxProgressDelegate> downloadProgressDelegate_;
    std::atomic<std::uint64_t> lastBytesRead_{0};
    std::uint64_t uploadBufferSize_ = 0;
    BytesBlock bytesReceivedBlock_;
    BytesBlock bytesSentBlock_;
    SizeBlock downloadSizeIncrementedBlock_;
    SizeBlock uploadSizeIncrementedBlock_;

    std::shared_ptr<TxProgressDelegate> receiver(Target target) const;
    void tell(Target target, const char* selector, std::int64_t amount);
    void updateIndicator(Target target, std::uint64_t progress, std::uint64_t total);
    void tellDelegateFraction(const std::string& selector, std::uint64_t done, std::uint64_t total);
};

}  // namespace velora::transport

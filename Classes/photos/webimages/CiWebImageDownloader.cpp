#include "Classes/photos/webimages/CiWebImageDownloader.h"

#include <algorithm>
#include <utility>

#include "Classes/photos/webimages/CiImageCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"

namespace velora::app {

// Holds the downloader only weakly, as the load holds its delegate, and keeps
// it alive through each report.
class CiWebImageDownloader::Connection : public URLConnectionDelegate {
public:
    explicit Connection(std::weak_ptr<CiWebImageDownloader> downloader) : downloader_(std::move(downloader)) {}

    // Nothing when the load cannot start.
    static std::shared_ptr<Connection> open(const Url& url, std::weak_ptr<CiWebImageDownloader> downloader) {
        URLRequest request(url);
        request.setCachePolicy(URLRequest::kReloadIgnoringLocalCacheData);
        request.setTimeoutInterval(kTimeoutSeconds);
        auto connection = std::make_shared<Connection>(std::move(downloader));
        connection->load_ = URLConnection::connectionWithRequest(request, connection);
        return connection->load_ ? connection : nullptr;
    }

    void cancel() { load_->cancel(); }

    void didReceiveResponse(URLConnection&, const URLResponseRef& response) override {
        if (auto downloader = downloader_.lock()) {
            downloader->receivedResponse(response->statusCode(), response->expectedContentLength());
        }
    }

    void didReceiveData(URLConnection&, const Bytes& data) override {
        if (auto downloader = downloader_.lock()) downloader->receivedData(data);
    }

    void didFailWithError(URLConnection&, const ErrorRef& error) override {
        if (auto downloader = downloader_.lock()) downloader->stopWithError(error);
    }

    void didFinishLoading(URLConnection&) override {
        if (auto downloader = downloader_.lock()) downloader->finishedLoading();
    }

private:
    const std::weak_ptr<CiWebImageDownloader> downloader_;
    URLConnectionRef load_;
};

namespace {

// Two pictures decode at once: decoding memory stays within two pictures'
// worth, and the grid fills at twice the pace of one.
constexpr int kDecodingThreads = 2;

OperationQueue& decodingQueue() {
    static auto* queue = [] {
        auto* made = new OperationQueue();
        made->setMaxConcurrentOperationCount(kDecodingThreads);
        return made;
    }();
    return *queue;
}

}  // namespace

CiWebImageDownloaderRef CiWebImageDownloader::downloaderWithURL(const Url& url,
                                                                std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                                                std::any userInfo, CiImageDownloadBudget& budget) {
    auto downloader = std::make_shared<CiWebImageDownloader>(url, std::move(delegate), std::move(userInfo), budget);
    performOnMain([downloader] { downloader->start(); }, true);
    return downloader;
}

void CiWebImageDownloader::setMaxConcurrentDownloads(int) {}

CiWebImageDownloader::CiWebImageDownloader(Url url, std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                           std::any userInfo, CiImageDownloadBudget& budget)
    : url_(std::move(url)), delegate_(std::move(delegate)), userInfo_(std::move(userInfo)), budget_(budget) {}

CiWebImageDownloader::~CiWebImageDownloader() {
    budget_.leaveLine(waitingTicket_);
    budget_.release(budgetHeld_);
}

void CiWebImageDownloader::start() {
    waitingTicket_ = budget_.admit(budgetHeld_, [weakSelf = weak_from_this()] {
        auto self = weakSelf.lock();
        return self && self->openConnection();
    });
}

bool CiWebImageDownloader::openConnection() {
    waitingTicket_ = 0;
    connection_ = Connection::open(url_, weak_from_this());
    if (!connection_) {
        if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidFailWithError(*this, nullptr);
        return false;
    }
    imageData_.clear();
    NotificationCenter::defaultCenter().post(kDownloadStartNotification);
    return true;
}

void CiWebImageDownloader::cancel() {
    budget_.leaveLine(std::exchange(waitingTicket_, 0));
    if (!connection_) return;
    connection_->cancel();
    connection_.reset();
    budget_.release(budgetHeld_);
    postStop();
}

void CiWebImageDownloader::widenDecodeTarget(const ReductionTarget& target) {
    decodeTarget_ = decodeTarget_ ? ReductionTarget::widest(*decodeTarget_, target) : target;
}

// A declared length gives back what the share leaves over; a length past the
// share ends the download before its body. The buffer is reserved whole at
// once, as the budget counts it: grown by doubling, a body would hold its old
// and new buffers together, past what the budget counts. Pages not yet
// written take no memory.
void CiWebImageDownloader::receivedResponse(int status, std::int64_t expectedLength) {
    if (status < 200 || status > 299) {
        stopWithError(URLError::make(URLError::kBadServerResponse));
        return;
    }
    if (expectedLength >= 0) {
        const auto length = static_cast<std::uint64_t>(expectedLength);
        if (length > budget_.share() || !budget_.resize(budgetHeld_, static_cast<std::size_t>(length))) {
            stopWithError(URLError::make(URLError::kResourceUnavailable));
            return;
        }
    }
    imageData_.reserve(budgetHeld_);
    if (auto delegate = delegate_.lock()) {
        delegate->imageDownloaderDidReceiveRspWithContentLength(*this, expectedLength);
    }
}

void CiWebImageDownloader::receivedData(const Bytes& data) {
    if (!connection_) return;
    if (!makeRoomFor(imageData_.size() + data.size())) {
        stopWithError(URLError::make(URLError::kResourceUnavailable));
        return;
    }
    imageData_.insert(imageData_.end(), data.begin(), data.end());
    if (auto delegate = delegate_.lock()) {
        delegate->imageDownloaderDidReceiveDataWithByteLength(*this, static_cast<std::int64_t>(data.size()));
    }
}

// Only a body longer than its reply declared outgrows the buffer reserved
// for it: it grows by doubling, as a vector would, but never past its
// share, so that the budget counts what the body really takes.
bool CiWebImageDownloader::makeRoomFor(std::size_t bytes) {
    if (bytes <= imageData_.capacity()) return true;
    const std::size_t wanted = std::min(budget_.share(), std::max(bytes, 2 * imageData_.capacity()));
    if (bytes > wanted) return false;
    if (wanted > budgetHeld_ && !budget_.resize(budgetHeld_, wanted)) return false;
    imageData_.reserve(wanted);
    return true;
}

void CiWebImageDownloader::finishedLoading() {
    if (!connection_) return;
    auto keepAlive = shared_from_this();
    connection_.reset();
    postStop();
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->imageDownloaderDidFinish(*this);
    decodeInBackground();
}

// The body is left alone until the picture comes back: nothing else changes
// it once the connection is gone.
void CiWebImageDownloader::decodeInBackground() {
    const ReductionTarget target = decodeTarget_.value_or(CiImageCache::screenTarget());
    decodingQueue().addOperationWithBlock([self = shared_from_this(), target]() mutable {
        UIImageRef image = CiImageCache::decodeWithin(self->imageData_, target);
        // The worker keeps no hold on the downloader, so that it ends on the
        // main thread, whose budget it gives back.
        RunLoop::main().post([self = std::move(self), image = std::move(image)] { self->decoded(image); });
    });
}

void CiWebImageDownloader::decoded(const UIImageRef& image) {
    if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidFinishWithImage(*this, image);
    Bytes().swap(imageData_);
    budget_.release(budgetHeld_);
}

// Ends the connection as a failure: refused statuses and oversized bodies too.
void CiWebImageDownloader::stopWithError(const ErrorRef& error) {
    if (!connection_) return;
    auto keepAlive = shared_from_this();
    connection_->cancel();
    connection_.reset();
    postStop();
    if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidFailWithError(*this, error);
    Bytes().swap(imageData_);
    budget_.release(budgetHeld_);
}

void CiWebImageDownloader::postStop() { NotificationCenter::defaultCenter().post(kDownloadStopNotification); }

}  // namespace velora::app

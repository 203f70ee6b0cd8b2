#include "Classes/photos/webimages/CiWebImageDownloader.h"

#include "Classes/photos/webimages/CiImageCache.h"
#include "platform/foundation/NotificationCenter.h"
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

CiWebImageDownloaderRef CiWebImageDownloader::downloaderWithURL(const Url& url,
                                                                std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                                                std::any userInfo) {
    auto downloader = std::make_shared<CiWebImageDownloader>(url, std::move(delegate), std::move(userInfo));
    performOnMain([downloader] { downloader->start(); }, true);
    return downloader;
}

void CiWebImageDownloader::setMaxConcurrentDownloads(int) {}

CiWebImageDownloader::CiWebImageDownloader(Url url, std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                           std::any userInfo)
    : url_(std::move(url)), delegate_(std::move(delegate)), userInfo_(std::move(userInfo)) {}

void CiWebImageDownloader::start() {
    connection_ = Connection::open(url_, weak_from_this());
    if (!connection_) {
        if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidFailWithError(*this, nullptr);
        return;
    }
    imageData_.clear();
    NotificationCenter::defaultCenter().post(kDownloadStartNotification);
}

void CiWebImageDownloader::cancel() {
    if (!connection_) return;
    connection_->cancel();
    connection_.reset();
    postStop();
}

void CiWebImageDownloader::receivedResponse(int status, std::int64_t expectedLength) {
    if (status < 200 || status > 299) {
        stopWithError(URLError::make(URLError::kBadServerResponse));
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->imageDownloaderDidReceiveRspWithContentLength(*this, expectedLength);
    }
}

void CiWebImageDownloader::receivedData(const Bytes& data) {
    if (!connection_) return;
    if (imageData_.size() + data.size() > kMaxImageBytes) {
        stopWithError(URLError::make(URLError::kResourceUnavailable));
        return;
    }
    imageData_.insert(imageData_.end(), data.begin(), data.end());
    if (auto delegate = delegate_.lock()) {
        delegate->imageDownloaderDidReceiveDataWithByteLength(*this, static_cast<std::int64_t>(data.size()));
    }
}

void CiWebImageDownloader::finishedLoading() {
    if (!connection_) return;
    auto keepAlive = shared_from_this();
    connection_.reset();
    postStop();
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->imageDownloaderDidFinish(*this);
    delegate->imageDownloaderDidFinishWithImage(*this, CiImageCache::decodeWithin(imageData_, CiImageCache::decodedSideLimit()));
}

// Ends the connection as a failure: refused statuses and oversized bodies too.
void CiWebImageDownloader::stopWithError(const ErrorRef& error) {
    if (!connection_) return;
    auto keepAlive = shared_from_this();
    connection_->cancel();
    connection_.reset();
    postStop();
    if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidFailWithError(*this, error);
    imageData_.clear();
}

void CiWebImageDownloader::postStop() { NotificationCenter::defaultCenter().post(kDownloadStopNotification); }

}  // namespace velora::app

/*
 * Fetches one image over a connection, gathers the body in memory and reports progress and outcome
 * to a weakly held delegate. The connection pointer doubles as the running flag: each ending
 * clears it before telling the delegate, and later data, finish or failure events find it empty
 * and are ignored. A start notification is thereby matched by one stop notification.
 */
#include "Classes/photos/CiWebImageDownloader.h"

#include "Classes/photos/CiImageCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"

namespace velora::app {

CiWebImageDownloaderRef CiWebImageDownloader::downloaderWithURL(const Url& url,
                                                                std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                                                std::any userInfo) {
    auto downloader = std::make_shared<CiWebImageDownloader>(url, std::move(delegate), std::move(userInfo));
    // The shared_ptr must exist before start runs, since start hands weak_from_this to the
    // connection.
    performOnMain([downloader] { downloader->start(); }, true);
    return downloader;
}

void CiWebImageDownloader::setMaxConcurrentDownloads(int) {}

CiWebImageDownloader::CiWebImageDownloader(Url url, std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                           std::any userInfo)
    : url_(std::move(url)), delegate_(std::move(delegate)), userInfo_(std::move(userInfo)) {}

void CiWebImageDownloader::start() {
    URLRequest request(url_);
    request.setCachePolicy(URLRequest::kReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(kTimeoutSeconds);
    connection_ = URLConnection::connectionWithRequest(request, weak_from_this());
    // No connection means no start notification was posted, so none is posted for stopping; the
    // delegate gets a null error.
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

void CiWebImageDownloader::didReceiveResponse(URLConnection&, const URLResponseRef& response) {
    int status = response->statusCode();
    // Only 200 to 299 pass; a 304 or 404 ends the download before its body is gathered.
    if (status < 200 || status > 299) {
        stopWithError(URLError::make(URLError::kBadServerResponse));
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->imageDownloaderDidReceiveRspWithContentLength(*this, response->expectedContentLength());
    }
}

void CiWebImageDownloader::didReceiveData(URLConnection&, const Bytes& data) {
    if (!connection_) return;
    // Tested before appending, so the buffer stays within the limit of 33,554,432 bytes. A chunk
    // that lands exactly on the limit is still accepted.
    if (imageData_.size() + data.size() > kMaxImageBytes) {
        stopWithError(URLError::make(URLError::kResourceUnavailable));
        return;
    }
    imageData_.insert(imageData_.end(), data.begin(), data.end());
    if (auto delegate = delegate_.lock()) {
        delegate->imageDownloaderDidReceiveDataWithByteLength(*this, static_cast<std::int64_t>(data.size()));
    }
}

void CiWebImageDownloader::didFailWithError(URLConnection&, const ErrorRef& error) { stopWithError(error); }

void CiWebImageDownloader::didFinishLoading(URLConnection&) {
    if (!connection_) return;
    // The delegate may release the last outside reference during its calls, while imageData_ is
    // still needed here.
    auto keepAlive = shared_from_this();
    connection_.reset();
    postStop();
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->imageDownloaderDidFinish(*this);
    // The gathered bytes are kept after this call's decoding, so the delegate can store them
    // beside the image.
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
    // Cleared after the delegate call, which is why keepAlive is held to the end.
    imageData_.clear();
}

void CiWebImageDownloader::postStop() { NotificationCenter::defaultCenter().post(kDownloadStopNotification); }

}  // namespace velora::app

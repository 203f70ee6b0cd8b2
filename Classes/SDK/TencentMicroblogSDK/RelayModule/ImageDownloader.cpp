/*
 * Gathers the body of one connection in dataImage_ and hands it over in one piece at the end.
 * connURL_ doubles as the busy flag: a start sets it, and cancel, failure and finish clear it.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ImageDownloader.h"

#include "platform/foundation/Url.h"
#include "platform/net/URLRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

ImageDownloader::~ImageDownloader() { cancelDownload(); }

void ImageDownloader::startDownload(const std::string& address) {
    cancelDownload();
    const auto url = Url::parse(address);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return;
    // weak_from_this is empty unless a shared_ptr already owns this object, and then no callback
    // could reach it.
    connURL_ = platform::net::URLConnection::connectionWithRequest(platform::net::URLRequest(*url), weak_from_this());
}

void ImageDownloader::cancelDownload() {
    if (connURL_) connURL_->cancel();
    connURL_ = nullptr;
    dataImage_.clear();
}

void ImageDownloader::didReceiveResponse(platform::net::URLConnection&, const platform::net::URLResponseRef&) {
    dataImage_.clear();
}

void ImageDownloader::didReceiveData(platform::net::URLConnection&, const Bytes& data) {
    // Tested before the append, so the buffer stays within the limit: 4194304 bytes in total pass,
    // one more cancels.
    if (dataImage_.size() + data.size() > kMostBytes) return cancelDownload();
    dataImage_.insert(dataImage_.end(), data.begin(), data.end());
}

void ImageDownloader::didFailWithError(platform::net::URLConnection&, const ErrorRef&) {
    connURL_ = nullptr;
    dataImage_.clear();
}

void ImageDownloader::didFinishLoading(platform::net::URLConnection&) {
    if (!connURL_) return;
    // Both members are reset before the delegate runs, so it may start the next download from
    // inside its callback.
    connURL_ = nullptr;
    const Bytes received = std::move(dataImage_);
    dataImage_.clear();
    if (auto delegate = delegate_.lock()) delegate->imageDidFishLoad(received);
}

}  // namespace velora::app

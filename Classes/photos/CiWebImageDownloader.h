#pragma once

#include <any>
#include <cstddef>
#include <memory>

#include "Classes/Namespace.h"
#include "Classes/photos/CiWebImageDownloaderDelegate.h"
#include "platform/foundation/Url.h"
#include "platform/net/URLConnection.h"

namespace velora::app {

class CiWebImageDownloader;
using CiWebImageDownloaderRef = std::shared_ptr<CiWebImageDownloader>;

// One download of one image address on the main run loop. A reply outside
// 2xx or a body past kMaxImageBytes ends it as a failure.
class CiWebImageDownloader : public URLConnectionDelegate,
                             public std::enable_shared_from_this<CiWebImageDownloader> {
public:
    static constexpr const char* kDownloadStartNotification = "CiWebImageDownloadStartNotification";
    static constexpr const char* kDownloadStopNotification = "CiWebImageDownloadStopNotification";
    static constexpr double kTimeoutSeconds = 15;
    static constexpr std::size_t kMaxImageBytes = 32 * 1024 * 1024;

    // Starts on the main thread, the caller waiting; the caller keeps it.
    static CiWebImageDownloaderRef downloaderWithURL(const Url& url,
                                                     std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                                     std::any userInfo = {});
    // There is no limit on simultaneous downloads.
    static void setMaxConcurrentDownloads(int count);

    CiWebImageDownloader(Url url, std::weak_ptr<CiWebImageDownloaderDelegate> delegate, std::any userInfo);

    void start();
    // No delegate operation follows.
    void cancel();

    const Url& url() const { return url_; }
    const Bytes& imageData() const { return imageData_; }
    const std::any& userInfo() const { return userInfo_; }
    bool isRunning() const { return connection_ != nullptr; }

    void didReceiveResponse(URLConnection&, const URLResponseRef& response) override;
    void didReceiveData(URLConnection&, const Bytes& data) override;
    void didFailWithError(URLConnection&, const ErrorRef& error) override;
    void didFinishLoading(URLConnection&) override;

private:
    Url url_;
    std::weak_ptr<CiWebImageDownloaderDelegate> delegate_;
    URLConnectionRef connection_;
    Bytes imageData_;
    std::any userInfo_;

    void stopWithError(const ErrorRef& error);
    static void postStop();
};

}  // namespace velora::app

#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageDownloaderDelegate.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace velora::app {

class CiWebImageDownloader;
using CiWebImageDownloaderRef = std::shared_ptr<CiWebImageDownloader>;

// One download of one image address on the main run loop. A reply outside
// 2xx or a body past kMaxImageBytes ends it as a failure.
class CiWebImageDownloader : public std::enable_shared_from_this<CiWebImageDownloader> {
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

private:
    // Hears the load, so that screens including this header see no network types.
    class Connection;

    Url url_;
    std::weak_ptr<CiWebImageDownloaderDelegate> delegate_;
    std::shared_ptr<Connection> connection_;
    Bytes imageData_;
    std::any userInfo_;

    void receivedResponse(int status, std::int64_t expectedLength);
    void receivedData(const Bytes& data);
    void finishedLoading();
    void stopWithError(const ErrorRef& error);
    static void postStop();
};

}  // namespace velora::app

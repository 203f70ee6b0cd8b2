#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiImageDownloadBudget.h"
#include "Classes/photos/webimages/CiWebImageDownloaderDelegate.h"
#include "platform/graphics/ReductionTarget.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace velora::app {

class CiWebImageDownloader;
using CiWebImageDownloaderRef = std::shared_ptr<CiWebImageDownloader>;

// One download of one image address on the main run loop. Its body counts
// against a budget shared by every download: the connection opens once the
// budget admits it, and the body holds its share until it is decoded. A
// reply outside 2xx, a body past the budget's share (kMaxImageBytes by
// default) or one the budget has no more room for ends it as a failure.
// The picture is decoded on a worker thread, reduced as decodeTarget asks,
// and reported back on the main run loop.
class CiWebImageDownloader : public std::enable_shared_from_this<CiWebImageDownloader> {
public:
    static constexpr const char* kDownloadStartNotification = "CiWebImageDownloadStartNotification";
    static constexpr const char* kDownloadStopNotification = "CiWebImageDownloadStopNotification";
    static constexpr double kTimeoutSeconds = 15;
    static constexpr std::size_t kMaxImageBytes = CiImageDownloadBudget::kDefaultShare;

    // Starts on the main thread, the caller waiting; the caller keeps it.
    static CiWebImageDownloaderRef downloaderWithURL(const Url& url,
                                                     std::weak_ptr<CiWebImageDownloaderDelegate> delegate,
                                                     std::any userInfo = {},
                                                     CiImageDownloadBudget& budget = CiImageDownloadBudget::shared());
    // The budget, not a count, bounds simultaneous downloads.
    static void setMaxConcurrentDownloads(int count);

    CiWebImageDownloader(Url url, std::weak_ptr<CiWebImageDownloaderDelegate> delegate, std::any userInfo,
                         CiImageDownloadBudget& budget = CiImageDownloadBudget::shared());
    ~CiWebImageDownloader();

    // Opens the connection, or waits in the budget's line for it.
    void start();
    // While it waits or loads; no delegate operation follows.
    void cancel();

    // The least reduction that the picture is decoded with: the widest that
    // anyone asked for before the body ended; the screen's when nobody did.
    void widenDecodeTarget(const ReductionTarget& target);

    const Url& url() const { return url_; }
    const Bytes& imageData() const { return imageData_; }
    const std::any& userInfo() const { return userInfo_; }
    bool isRunning() const { return connection_ != nullptr; }
    bool isWaitingForBudget() const { return waitingTicket_ != 0; }

private:
    // Hears the load, so that screens including this header see no network types.
    class Connection;

    Url url_;
    std::weak_ptr<CiWebImageDownloaderDelegate> delegate_;
    std::shared_ptr<Connection> connection_;
    Bytes imageData_;
    std::any userInfo_;
    CiImageDownloadBudget& budget_;
    // What the body holds of the budget, and the line's ticket while waiting.
    std::size_t budgetHeld_ = 0;
    CiImageDownloadBudget::Ticket waitingTicket_ = 0;
    std::optional<ReductionTarget> decodeTarget_;

    bool openConnection();
    bool makeRoomFor(std::size_t bytes);
    void decodeInBackground();
    void decoded(const UIImageRef& image);
    void receivedResponse(int status, std::int64_t expectedLength);
    void receivedData(const Bytes& data);
    void finishedLoading();
    void stopWithError(const ErrorRef& error);
    static void postStop();
};

}  // namespace velora::app

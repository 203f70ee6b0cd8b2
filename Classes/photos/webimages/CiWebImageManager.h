#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiImageCache.h"
#include "Classes/photos/webimages/CiWebImageDownloader.h"
#include "Classes/photos/webimages/CiWebImageManagerDelegate.h"

namespace velora::app {

class CiWebImageManager;
using CiWebImageManagerRef = std::shared_ptr<CiWebImageManager>;
using CiWebImageManagerDelegateRef = std::shared_ptr<CiWebImageManagerDelegate>;

// Loads images by address for the views that wait for them: from the cache
// when it can, else through one download per address shared by every waiting
// view. An address whose bytes did not decode is never asked for again; one
// whose download failed (connection, time-out, status, size) is tried again
// on the next request. A request names how far its picture may be reduced
// (a thumbnail's tile, or by default the screen); the picture answers every
// request whose detail it has. Main thread only.
class CiWebImageManager : public CiImageCacheDelegate,
                          public CiWebImageDownloaderDelegate,
                          public std::enable_shared_from_this<CiWebImageManager> {
public:
    // Over the shared cache; created on first use and never destroyed.
    static CiWebImageManager& sharedManager();
    static CiWebImageManagerRef create(CiImageCache& cache,
                                       CiImageDownloadBudget& budget = CiImageDownloadBudget::shared());

    explicit CiWebImageManager(CiImageCache& cache, CiImageDownloadBudget& budget = CiImageDownloadBudget::shared());

    // Memory first, then the file, read and decoded at once: no larger than
    // the screen.
    UIImageRef imageWithURL(const Url& url);
    // From memory alone, with the detail of `target`; never reads the disk.
    UIImageRef heldImageWithURL(const Url& url, const ReductionTarget& target);
    void downloadWithURL(const std::optional<Url>& url, const CiWebImageManagerDelegateRef& delegate,
                         const ReductionTarget& target = CiImageCache::screenTarget());
    void cancelForDelegate(const CiWebImageManagerDelegate* delegate);
    void cancelForAllDelegate(const CiWebImageManagerDelegate* delegate);

    const std::vector<std::string>& failedURLs() const { return failedURLs_; }
    std::size_t waitingCount() const { return waiting_.size(); }
    std::size_t runningDownloads() const { return downloaderForURL_.size(); }

    void imageCacheDidFindImage(CiImageCache&, const UIImageRef& image, const std::string& key,
                                const std::any& userInfo) override;
    void imageCacheDidNotFindImageForKey(CiImageCache&, const std::string& key, const std::any& userInfo) override;
    void imageDownloaderDidReceiveRspWithContentLength(CiWebImageDownloader& downloader, std::int64_t length) override;
    void imageDownloaderDidReceiveDataWithByteLength(CiWebImageDownloader& downloader, std::int64_t length) override;
    void imageDownloaderDidFinishWithImage(CiWebImageDownloader& downloader, const UIImageRef& image) override;
    void imageDownloaderDidFailWithError(CiWebImageDownloader& downloader, const ErrorRef& error) override;

private:
    // The cache's userInfo for one request.
    struct Request {
        CiWebImageManagerDelegateRef delegate;
        Url url;
        ReductionTarget target;
    };
    using Progress = void (CiWebImageManagerDelegate::*)(CiWebImageManager&, std::int64_t);

    // One delegate waiting for one download; a delegate may wait several times.
    struct Waiting {
        CiWebImageManagerDelegateRef delegate;
        CiWebImageDownloaderRef downloader;
    };
    using EntryNumber = std::uint64_t;

    CiImageCache& cache_;
    CiImageDownloadBudget& budget_;
    // By the order entered. Indexed by downloader and by delegate, so that a
    // finished download or a withdrawal with a thousand others waiting does
    // not walk them all.
    std::map<EntryNumber, Waiting> waiting_;
    std::unordered_map<const CiWebImageDownloader*, std::vector<EntryNumber>> entriesOfDownloader_;
    std::unordered_map<const CiWebImageManagerDelegate*, std::set<EntryNumber>> entriesOfDelegate_;
    EntryNumber nextEntry_ = 0;
    std::map<std::string, CiWebImageDownloaderRef> downloaderForURL_;
    std::vector<std::string> failedURLs_;

    bool hasFailed(const std::string& address) const;
    void forgetDownloader(const CiWebImageDownloader& downloader);
    void fanOutProgress(const CiWebImageDownloader& downloader, std::int64_t length, Progress progress);
    void enter(const CiWebImageManagerDelegateRef& delegate, const CiWebImageDownloaderRef& downloader);
    // Removes one entry; answers whether another still waits for its download.
    bool withdraw(EntryNumber entry);
    // Removes and returns, last first, the delegates waiting for `downloader`.
    std::vector<CiWebImageManagerDelegateRef> takeWaiting(const CiWebImageDownloader& downloader);
    // Last first.
    std::vector<CiWebImageManagerDelegateRef> waitingFor(const CiWebImageDownloader& downloader) const;
};

}  // namespace velora::app

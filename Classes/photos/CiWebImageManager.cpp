/*
 * Serves images by address, from the cache where possible and otherwise by a download shared among
 * those who ask for the same address. A request goes through the cache lookup, whose answer either
 * reaches the delegate at once or puts it on the waiting list of a downloader. The lists
 * delegates_ and downloaders_ run in parallel: entry i of one belongs to entry i of the other, so
 * they must grow and shrink together. A second map finds the running downloader by address.
 */
#include "Classes/photos/CiWebImageManager.h"

#include <algorithm>

namespace velora::app {

CiWebImageManager& CiWebImageManager::sharedManager() {
    // Never destroyed, so no download outlives the run loop at exit.
    static auto* shared = new CiWebImageManagerRef(create(CiImageCache::sharedImageCache()));
    return **shared;
}

CiWebImageManagerRef CiWebImageManager::create(CiImageCache& cache) {
    // Must be owned by a shared_ptr, because requests pass shared_from_this to the cache and
    // weak_from_this to downloaders.
    return std::make_shared<CiWebImageManager>(cache);
}

CiWebImageManager::CiWebImageManager(CiImageCache& cache) : cache_(cache) {}

UIImageRef CiWebImageManager::imageWithURL(const Url& url) { return cache_.imageFromKey(url.absoluteString()); }

void CiWebImageManager::downloadWithURL(const std::optional<Url>& url, const CiWebImageManagerDelegateRef& delegate) {
    if (!url || !delegate) return;
    std::string address = url->absoluteString();
    // Addresses on the failed list are dropped without any callback to the delegate.
    if (hasFailed(address)) return;
    cache_.queryDiskCacheForKey(address, shared_from_this(), Request{delegate, *url});
}

void CiWebImageManager::imageCacheDidFindImage(CiImageCache&, const UIImageRef& image, const std::string&,
                                               const std::any& userInfo) {
    // The cast relies on downloadWithURL having packed a Request; another type would make any_cast
    // throw.
    std::any_cast<const Request&>(userInfo).delegate->webImageManagerDidFinishWithImage(*this, image);
}

void CiWebImageManager::imageCacheDidNotFindImageForKey(CiImageCache&, const std::string& key,
                                                        const std::any& userInfo) {
    const Request& request = std::any_cast<const Request&>(userInfo);
    // The lookup inserts an empty slot for a new address, and the reference lets the next line
    // fill it. Two delegates asking for one address thus share one downloader but take two entries
    // in the lists.
    CiWebImageDownloaderRef& downloader = downloaderForURL_[key];
    if (!downloader) downloader = CiWebImageDownloader::downloaderWithURL(request.url, weak_from_this());
    delegates_.push_back(request.delegate);
    downloaders_.push_back(downloader);
}

void CiWebImageManager::imageDownloaderDidReceiveRspWithContentLength(CiWebImageDownloader& downloader,
                                                                      std::int64_t length) {
    fanOutProgress(downloader, length, &CiWebImageManagerDelegate::webImageManagerDidReceiveRspWithContentLength);
}

void CiWebImageManager::imageDownloaderDidReceiveDataWithByteLength(CiWebImageDownloader& downloader,
                                                                    std::int64_t length) {
    fanOutProgress(downloader, length, &CiWebImageManagerDelegate::webImageManagerDidReceiveDataWithByteLength);
}

void CiWebImageManager::fanOutProgress(const CiWebImageDownloader& downloader, std::int64_t length,
                                       Progress progress) {
    // A length of -1 means the server did not state the size, so there is nothing to report.
    if (length == -1) return;
    // Collected before any call, since a delegate may cancel from its callback and change the
    // lists.
    std::vector<CiWebImageManagerDelegateRef> waiting;
    for (std::size_t i = downloaders_.size(); i-- > 0;) {
        if (downloaders_[i].get() == &downloader) waiting.push_back(delegates_[i]);
    }
    for (const auto& delegate : waiting) ((*delegate).*progress)(*this, length);
}

void CiWebImageManager::imageDownloaderDidFinishWithImage(CiWebImageDownloader& downloader, const UIImageRef& image) {
    // Taking the waiting entries and erasing the map entry can drop the manager's references while
    // the downloader is still in use.
    auto keepAlive = downloader.shared_from_this();
    std::string address = downloader.url().absoluteString();
    std::vector<CiWebImageManagerDelegateRef> waiting = takeWaiting(downloader);
    if (image) {
        for (const auto& delegate : waiting) delegate->webImageManagerDidFinishWithImage(*this, image);
        cache_.storeImage(image, downloader.imageData(), address, true);
    } else {
        // The transfer succeeded but the bytes gave no image, so a repeat is not attempted.
        failedURLs_.push_back(address);
    }
    downloaderForURL_.erase(address);
}

// A failed connection is dropped silently and not remembered, so that the
// next request for the address tries again.
void CiWebImageManager::imageDownloaderDidFailWithError(CiWebImageDownloader& downloader, const ErrorRef&) {
    auto keepAlive = downloader.shared_from_this();
    takeWaiting(downloader);
    auto running = downloaderForURL_.find(downloader.url().absoluteString());
    // The entry is erased only if it still belongs to this downloader, not to another one under
    // the same address.
    if (running != downloaderForURL_.end() && running->second.get() == &downloader) downloaderForURL_.erase(running);
}

std::vector<CiWebImageManagerDelegateRef> CiWebImageManager::takeWaiting(const CiWebImageDownloader& downloader) {
    std::vector<CiWebImageManagerDelegateRef> waiting;
    // Walks backwards so that an erase does not shift entries still to be visited. With
    // downloaders A, B, A, taking A removes index 2, then 0, and leaves B; the later request comes
    // first in the result.
    for (std::size_t i = downloaders_.size(); i-- > 0;) {
        if (downloaders_[i].get() != &downloader) continue;
        waiting.push_back(delegates_[i]);
        delegates_.erase(delegates_.begin() + static_cast<std::ptrdiff_t>(i));
        downloaders_.erase(downloaders_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return waiting;
}

void CiWebImageManager::cancelForDelegate(const CiWebImageManagerDelegate* delegate) {
    auto entry = std::ranges::find(delegates_, delegate, &CiWebImageManagerDelegateRef::get);
    if (entry == delegates_.end()) return;
    auto index = entry - delegates_.begin();
    // A copy, because the erase below may remove the last listed reference before the downloader
    // is cancelled.
    CiWebImageDownloaderRef downloader = downloaders_[static_cast<std::size_t>(index)];
    delegates_.erase(entry);
    downloaders_.erase(downloaders_.begin() + index);
    // Others may wait for the same download, which then goes on for them.
    if (isWaitedFor(*downloader)) return;
    downloader->cancel();
    downloaderForURL_.erase(downloader->url().absoluteString());
}

void CiWebImageManager::cancelForAllDelegate(const CiWebImageManagerDelegate* delegate) {
    // Each pass removes one entry of the delegate, so the loop ends when it has none left.
    while (std::ranges::find(delegates_, delegate, &CiWebImageManagerDelegateRef::get) != delegates_.end()) {
        cancelForDelegate(delegate);
    }
}

bool CiWebImageManager::isWaitedFor(const CiWebImageDownloader& downloader) const {
    return std::ranges::any_of(downloaders_, [&](const auto& waited) { return waited.get() == &downloader; });
}

bool CiWebImageManager::hasFailed(const std::string& address) const {
    return std::ranges::find(failedURLs_, address) != failedURLs_.end();
}

}  // namespace velora::app

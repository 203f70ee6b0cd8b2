/*
 * Answers image requests from the cache or, on a miss, from a download shared by the requests for
 * the same address. A request travels as the cache's userInfo and enters the waiting tables once
 * the cache reports a miss. An entry then stands in waiting_ and in two indexes, which enter() and
 * withdraw() keep in step. When a download ends, its entries are taken out, a decoded picture is
 * handed over and stored, and the downloader is dropped.
 */
#include "Classes/photos/webimages/CiWebImageManager.h"

#include <algorithm>

namespace velora::app {

CiWebImageManager& CiWebImageManager::sharedManager() {
    // Never destroyed, so no download outlives the run loop at exit.
    static auto* shared = new CiWebImageManagerRef(create(CiImageCache::sharedImageCache()));
    return **shared;
}

// Goes through a shared_ptr because downloadWithURL calls shared_from_this(), which throws for a
// manager that no shared_ptr owns.
CiWebImageManagerRef CiWebImageManager::create(CiImageCache& cache, CiImageDownloadBudget& budget) {
    return std::make_shared<CiWebImageManager>(cache, budget);
}

CiWebImageManager::CiWebImageManager(CiImageCache& cache, CiImageDownloadBudget& budget)
    : cache_(cache), budget_(budget) {}

UIImageRef CiWebImageManager::imageWithURL(const Url& url) { return cache_.imageFromKey(url.absoluteString()); }

UIImageRef CiWebImageManager::heldImageWithURL(const Url& url, const ReductionTarget& target) {
    return cache_.imageFromKey(url.absoluteString(), false, target);
}

void CiWebImageManager::downloadWithURL(const std::optional<Url>& url, const CiWebImageManagerDelegateRef& delegate,
                                        const ReductionTarget& target) {
    // A request without an address or a delegate, or for an address in failedURLs_, ends here and
    // the delegate hears nothing.
    if (!url || !delegate) return;
    std::string address = url->absoluteString();
    if (hasFailed(address)) return;
    cache_.queryDiskCacheForKey(address, shared_from_this(), Request{delegate, *url, target}, target);
}

void CiWebImageManager::imageCacheDidFindImage(CiImageCache&, const UIImageRef& image, const std::string&,
                                               const std::any& userInfo) {
    std::any_cast<const Request&>(userInfo).delegate->webImageManagerDidFinishWithImage(*this, image);
}

void CiWebImageManager::imageCacheDidNotFindImageForKey(CiImageCache&, const std::string& key,
                                                        const std::any& userInfo) {
    const Request& request = std::any_cast<const Request&>(userInfo);
    // operator[] makes an empty slot for a new address and the reference fills it in place; a
    // second request finds the running downloader there and joins it after widening its decode
    // target.
    CiWebImageDownloaderRef& downloader = downloaderForURL_[key];
    if (!downloader) downloader = CiWebImageDownloader::downloaderWithURL(request.url, weak_from_this(), {}, budget_);
    downloader->widenDecodeTarget(request.target);
    enter(request.delegate, downloader);
}

void CiWebImageManager::enter(const CiWebImageManagerDelegateRef& delegate, const CiWebImageDownloaderRef& downloader) {
    const EntryNumber entry = nextEntry_++;
    waiting_.emplace(entry, Waiting{delegate, downloader});
    entriesOfDownloader_[downloader.get()].push_back(entry);
    entriesOfDelegate_[delegate.get()].insert(entry);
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
    // -1 stands for an unknown length and is not passed on. The loop runs over a copy, so a
    // delegate may cancel from inside its callback without upsetting the iteration.
    if (length == -1) return;
    for (const auto& delegate : waitingFor(downloader)) ((*delegate).*progress)(*this, length);
}

std::vector<CiWebImageManagerDelegateRef> CiWebImageManager::waitingFor(const CiWebImageDownloader& downloader) const {
    std::vector<CiWebImageManagerDelegateRef> delegates;
    auto entries = entriesOfDownloader_.find(&downloader);
    if (entries == entriesOfDownloader_.end()) return delegates;
    for (auto entry = entries->second.rbegin(); entry != entries->second.rend(); ++entry) {
        delegates.push_back(waiting_.at(*entry).delegate);
    }
    return delegates;
}

void CiWebImageManager::imageDownloaderDidFinishWithImage(CiWebImageDownloader& downloader, const UIImageRef& image) {
    // takeWaiting and forgetDownloader drop the manager's references to the downloader, which is
    // still needed below after the first of them.
    auto keepAlive = downloader.shared_from_this();
    std::string address = downloader.url().absoluteString();
    // Taken out before the callbacks, so that a delegate that cancels during one finds no entry of
    // this download and does not cancel it.
    std::vector<CiWebImageManagerDelegateRef> waiting = takeWaiting(downloader);
    if (image) {
        for (const auto& delegate : waiting) delegate->webImageManagerDidFinishWithImage(*this, image);
        cache_.storeImage(image, downloader.imageData(), address, true);
    } else {
        failedURLs_.push_back(address);
    }
    forgetDownloader(downloader);
}

// A failed connection is dropped silently and not remembered, so that the
// next request for the address tries again.
void CiWebImageManager::imageDownloaderDidFailWithError(CiWebImageDownloader& downloader, const ErrorRef&) {
    auto keepAlive = downloader.shared_from_this();
    takeWaiting(downloader);
    forgetDownloader(downloader);
}

// Only itself: a download withdrawn while it was decoding may have been
// followed by another of the same address.
void CiWebImageManager::forgetDownloader(const CiWebImageDownloader& downloader) {
    auto running = downloaderForURL_.find(downloader.url().absoluteString());
    if (running != downloaderForURL_.end() && running->second.get() == &downloader) downloaderForURL_.erase(running);
}

std::vector<CiWebImageManagerDelegateRef> CiWebImageManager::takeWaiting(const CiWebImageDownloader& downloader) {
    std::vector<CiWebImageManagerDelegateRef> delegates = waitingFor(downloader);
    auto entries = entriesOfDownloader_.find(&downloader);
    if (entries == entriesOfDownloader_.end()) return delegates;
    // Walks a copy, as withdraw() erases from this very vector and, with its last entry, from the
    // map that holds it.
    for (EntryNumber entry : std::vector<EntryNumber>(entries->second)) withdraw(entry);
    return delegates;
}

// The entry must exist in all three tables. The moved-out copy keeps delegate and downloader alive
// while their raw pointers serve as keys. Emptied index slots are erased, since
// cancelForAllDelegate loops until the delegate's slot is gone. With two entries on one
// downloader, the first withdrawal answers true and the second false.
bool CiWebImageManager::withdraw(EntryNumber entry) {
    auto found = waiting_.find(entry);
    const Waiting withdrawn = std::move(found->second);
    waiting_.erase(found);
    auto ofDelegate = entriesOfDelegate_.find(withdrawn.delegate.get());
    ofDelegate->second.erase(entry);
    if (ofDelegate->second.empty()) entriesOfDelegate_.erase(ofDelegate);
    auto ofDownloader = entriesOfDownloader_.find(withdrawn.downloader.get());
    std::erase(ofDownloader->second, entry);
    if (!ofDownloader->second.empty()) return true;
    entriesOfDownloader_.erase(ofDownloader);
    return false;
}

// Withdraws one entry, the oldest: with 4 and 7 waiting, 4 goes and 7 stays. The downloader is
// cancelled only when no other entry waits for it; its reference is copied first because
// withdraw() drops the entry that held it.
void CiWebImageManager::cancelForDelegate(const CiWebImageManagerDelegate* delegate) {
    auto entries = entriesOfDelegate_.find(delegate);
    if (entries == entriesOfDelegate_.end()) return;
    const EntryNumber first = *entries->second.begin();
    CiWebImageDownloaderRef downloader = waiting_.at(first).downloader;
    if (withdraw(first)) return;
    downloader->cancel();
    downloaderForURL_.erase(downloader->url().absoluteString());
}

void CiWebImageManager::cancelForAllDelegate(const CiWebImageManagerDelegate* delegate) {
    while (entriesOfDelegate_.contains(delegate)) cancelForDelegate(delegate);
}

bool CiWebImageManager::hasFailed(const std::string& address) const {
    return std::ranges::find(failedURLs_, address) != failedURLs_.end();
}

}  // namespace velora::app

/*
 * Serves pictures by key from decoded copies in memory and, failing that, by decoding a file named
 * by the key's digest. An asynchronous lookup that misses memory waits in reads_, is decoded by a
 * single reader on the read queue, and returns through answers_ to the main loop, where deliver
 * offers the picture to memory before it tells the delegate. imageFromKey takes a shorter path and
 * decodes on the caller's thread. memCache_, recency_ and memoryCost_ gain and lose entries
 * together in keepInMemory and forget, while handedOut_ follows pictures by weak pointers after
 * they leave memory.
 */
#include "Classes/photos/webimages/CiImageCache.h"

#include <malloc.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageRepresentation.h"
#include "platform/ui/UIScreen.h"

namespace velora::app {

namespace {

constexpr double kCachedJpegQuality = 1.0;
constexpr const char* kMemoryLimitSetting = "VELORA_IMAGE_CACHE_MEMORY_MIB";

// The whole text must be one number of mebibytes: "64" gives 67108864 bytes, while "64MB" stops
// the parse at the M and falls back to the default. So do 0 and values above 1048576, a bound that
// keeps the product within 2 to the 40th.
std::size_t configuredMemoryLimit() {
    const char* text = std::getenv(kMemoryLimitSetting);
    if (!text) return CiImageCache::kDefaultMemoryLimit;
    std::size_t mebibytes = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), mebibytes);
    bool valid = error == std::errc() && *end == '\0' && mebibytes > 0 && mebibytes <= 1024 * 1024;
    return valid ? mebibytes * 1024 * 1024 : CiImageCache::kDefaultMemoryLimit;
}

}  // namespace

int CiImageCache::decodedSideLimit() {
    return static_cast<int>(std::ceil(UIScreen::kWidth * UIScreen::mainScreen().scale()));
}

ReductionTarget CiImageCache::screenTarget() { return {decodedSideLimit()}; }

UIImageRef CiImageCache::decodeWithin(const Bytes& bytes, const ReductionTarget& target) {
    ImageResult decoded = ImageScaling::decodeWithin(bytes, target);
    return decoded ? std::make_shared<const UIImage>(std::move(*decoded.image)) : nullptr;
}

// A decoded picture's scale is its reduction, and its size in points the
// stored size; a pixel's rounding is let pass.
bool CiImageCache::serves(const UIImage& image, const ReductionTarget& target) {
    // A picture of scale 0.25 serves targets that ask for a reduction up to 0.2525; one that asks
    // for 0.5 needs a new decode.
    constexpr double kRounding = 1.01;
    const CGSize stored = image.size();
    return target.reductionFor(stored.width, stored.height) <= image.scale() * kRounding;
}

CiImageCache& CiImageCache::sharedImageCache() {
    static CiImageCache* shared = [] {
        auto* cache = new CiImageCache(Paths::cachesDirectory() + "/" + kFolderName);
        cache->setMemoryLimit(configuredMemoryLimit());
        return cache;
    }();
    return *shared;
}

CiImageCache::CiImageCache(std::string diskCachePath)
    : diskCachePath_(std::move(diskCachePath)), self_(std::make_shared<CiImageCache*>(this)) {
    // The folder must be there before the first write, and the clean-up below lists it.
    FileManager& files = FileManager::defaultManager();
    if (!files.fileExists(diskCachePath_)) files.createDirectory(diskCachePath_, true);
    cacheInQueue_.setMaxConcurrentOperationCount(1);
    cacheOutQueue_.setMaxConcurrentOperationCount(1);
    // Queued first on a queue of width one, so it runs ahead of this cache's own writes and cannot
    // take the unfinished file of one of them.
    cacheInQueue_.addOperationWithBlock([folder = diskCachePath_] { removeInterruptedWrites(folder); });
    observeApplication();
}

// Cache files are named by digests; a name with a leading dot is what a write
// killed before its rename left behind.
void CiImageCache::removeInterruptedWrites(const std::string& folder) {
    FileManager& files = FileManager::defaultManager();
    for (const std::string& name : files.contentsOfDirectory(folder).value_or(std::vector<std::string>())) {
        if (name.starts_with('.')) files.removeItem(folder + "/" + name);
    }
}

// The order matters. Observers go first, as their blocks hold a bare pointer to the cache.
// Emptying reads_ lets a running reader stop after the picture in hand. The write queue is waited
// for last, because that reader may still queue the removal of an undecodable file on it.
CiImageCache::~CiImageCache() {
    NotificationCenter::defaultCenter().removeObserver(this);
    {
        std::lock_guard lock(queriesMutex_);
        reads_.clear();
    }
    cacheOutQueue_.cancelAllOperations();
    cacheOutQueue_.waitUntilAllOperationsAreFinished();
    cacheInQueue_.waitUntilAllOperationsAreFinished();
}

void CiImageCache::observeApplication() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, UIApplication::kDidReceiveMemoryWarningNotification, nullptr,
                       [this](const Notification&) { clearMemory(); });
    center.addObserver(this, UIApplication::kDidEnterBackgroundNotification, nullptr,
                       [this](const Notification&) { clearMemory(); });
    center.addObserver(this, UIApplication::kWillTerminateNotification, nullptr,
                       [this](const Notification&) { cleanDisk(); });
}

// The hex digest gives a name of 32 characters whatever the key holds, slashes included, and it
// cannot start with the dot that removeInterruptedWrites looks for.
std::string CiImageCache::cachePathForKey(const std::string& key) const {
    auto digest = crypto::Digest::md5(crypto::Digest::bytesOf(key));
    return diskCachePath_ + "/" + crypto::Hex::encode(digest, crypto::Hex::Case::Lower);
}

void CiImageCache::queryDiskCacheForKey(const std::string& key, const std::shared_ptr<CiImageCacheDelegate>& delegate,
                                        std::any userInfo, const ReductionTarget& target) {
    if (!delegate) return;
    if (key.empty()) {
        delegate->imageCacheDidNotFindImageForKey(*this, key, userInfo);
        return;
    }
    // A hit in memory is answered before this call returns, so the caller must be ready for its
    // delegate to run inside the call.
    if (UIImageRef image = memoryImage(key, target)) {
        delegate->imageCacheDidFindImage(*this, image, key, userInfo);
        return;
    }
    readInBackground({key, nullptr, delegate, std::move(userInfo), target});
}

void CiImageCache::readInBackground(Query query) {
    {
        std::lock_guard lock(queriesMutex_);
        reads_.push_back(std::move(query));
        // Only the lookup that finds no reader at work starts one; later ones just join the line.
        if (std::exchange(reading_, true)) return;
    }
    cacheOutQueue_.addOperationWithBlock([this] { readWaitingQueries(); });
}

// On the read queue; the cache outlives it, as its destructor waits for the
// reads.
void CiImageCache::readWaitingQueries() {
    while (std::optional<Query> query = nextRead()) {
        const auto started = std::chrono::steady_clock::now();
        // Lookups of the same picture waiting behind this one share its
        // decoding, with the detail the widest of them asks, answered after
        // it in the order asked.
        std::vector<Query> same = waitingFor(query->key);
        // If the first lookup wants a small tile and one behind it the full screen, a single
        // decode at the wider target answers both.
        ReductionTarget target = query->target;
        for (const Query& later : same) target = ReductionTarget::widest(target, later.target);
        // Runs without queriesMutex_, so the main thread can go on adding lookups during a slow
        // decode.
        query->image = decodeFile(cachePathForKey(query->key), target);
        const UIImageRef image = query->image;
        handOver(std::move(*query), started);
        for (Query& later : same) {
            later.image = image;
            handOver(std::move(later), started);
        }
    }
}

// Takes the matching lookups out of the line; those for other keys keep their places.
std::vector<CiImageCache::Query> CiImageCache::waitingFor(const std::string& key) {
    std::vector<Query> same;
    std::lock_guard lock(queriesMutex_);
    for (auto query = reads_.begin(); query != reads_.end();) {
        if (query->key != key) {
            ++query;
            continue;
        }
        same.push_back(std::move(*query));
        query = reads_.erase(query);
    }
    return same;
}

std::optional<CiImageCache::Query> CiImageCache::nextRead() {
    std::lock_guard lock(queriesMutex_);
    if (reads_.empty()) {
        // Cleared under the same lock that saw the line empty. Otherwise a lookup could be added
        // in between, find reading_ still true and be left without a reader.
        reading_ = false;
        return std::nullopt;
    }
    Query query = std::move(reads_.front());
    reads_.pop_front();
    return query;
}

// Answers go to the main loop once no read waits, a batch is full, or the
// first answer of the batch was begun a moment ago; a slow read goes alone.
void CiImageCache::handOver(Query answer, std::chrono::steady_clock::time_point readStarted) {
    {
        std::lock_guard lock(queriesMutex_);
        if (answers_.empty()) batchStarted_ = readStarted;
        answers_.push_back(std::move(answer));
        const bool batchDue = reads_.empty() || answers_.size() >= kAnswersPerHandOver ||
                              std::chrono::steady_clock::now() - batchStarted_ >= kHandOverDelay;
        // An answer held back here still has a read waiting behind it, whose own hand-over will
        // send both. While a delivery is posted, further answers join it instead of posting
        // another.
        if (deliveryPosted_ || !batchDue) return;
        deliveryPosted_ = true;
    }
    RunLoop::main().post([weakSelf = std::weak_ptr<CiImageCache*>(self_)] {
        if (auto self = weakSelf.lock()) (*self)->deliverAnswers();
    });
}

void CiImageCache::deliverAnswers() {
    std::vector<Query> answers;
    {
        std::lock_guard lock(queriesMutex_);
        // The answers are swapped out so that the delegates run without the lock: one that starts
        // a new lookup takes queriesMutex_ again through readInBackground.
        answers.swap(answers_);
        deliveryPosted_ = false;
    }
    for (const Query& answer : answers) deliver(answer);
}

void CiImageCache::deliver(const Query& answer) {
    if (!answer.image) {
        answer.delegate->imageCacheDidNotFindImageForKey(*this, answer.key, answer.userInfo);
        return;
    }
    // The copy already held, if any, so that one picture is held once.
    UIImageRef image = answer.image;
    if (UIImageRef held = heldImage(answer.key, answer.target)) image = held;
    keepInMemory(answer.key, image);
    answer.delegate->imageCacheDidFindImage(*this, image, answer.key, answer.userInfo);
}

// Null stands for a missing file as well as for one that does not decode, but only the second has
// its removal queued.
UIImageRef CiImageCache::decodeFile(const std::string& path, const ReductionTarget& target) {
    std::optional<Bytes> bytes = FileManager::defaultManager().contentsAtPath(path);
    if (!bytes) return nullptr;
    UIImageRef image = decodeWithin(*bytes, target);
    if (!image) removeIfUndecodable(path, target);
    return image;
}

// On the write queue, so that a write queued since the read is not undone.
void CiImageCache::removeIfUndecodable(const std::string& path, const ReductionTarget& target) {
    cacheInQueue_.addOperationWithBlock([path, target] {
        // Read afresh, since an earlier write in the queue may have put good bytes there; only a
        // file that still fails to decode is removed.
        std::optional<Bytes> bytes = FileManager::defaultManager().contentsAtPath(path);
        if (bytes && !decodeWithin(*bytes, target)) FileManager::defaultManager().removeItem(path);
    });
}

UIImageRef CiImageCache::imageFromKey(const std::string& key, bool fromDisk, const ReductionTarget& target) {
    if (key.empty()) return nullptr;
    if (UIImageRef image = memoryImage(key, target)) return image;
    return fromDisk ? decodeForCaller(key, target) : nullptr;
}

// The picture goes to the caller without entering memCache_; only a weak pointer is kept, so it
// lasts as long as someone holds it. The lookup in handedOut_ creates an entry, which a failed
// decode takes out again.
UIImageRef CiImageCache::decodeForCaller(const std::string& key, const ReductionTarget& target) {
    std::weak_ptr<const UIImage>& held = handedOut_[key];
    if (UIImageRef shown = held.lock(); shown && serves(*shown, target)) return shown;
    UIImageRef image = decodeFile(cachePathForKey(key), target);
    if (!image) {
        handedOut_.erase(key);
        return nullptr;
    }
    held = image;
    // Comes after the weak pointer is set, so that the new picture's cost is counted and older
    // ones in memory make way for it.
    evictUntil(memoryLimit_);
    return image;
}

void CiImageCache::storeImage(const UIImageRef& image, std::optional<Bytes> imageData, const std::string& key,
                              bool toDisk) {
    if (!image || key.empty()) return;
    keepInMemory(key, image);
    if (!toDisk) return;
    // Encoded only when the caller has no bytes to give; bytes that were passed in go to disk
    // unchanged.
    if (!imageData) imageData = UIImageJPEGRepresentation(image, kCachedJpegQuality);
    if (imageData) writeInBackground(key, std::move(*imageData));
}

void CiImageCache::storeImage(const UIImageRef& image, const std::string& key, bool toDisk) {
    storeImage(image, std::nullopt, key, toDisk);
}

void CiImageCache::writeInBackground(const std::string& key, Bytes bytes) {
    std::string path = cachePathForKey(key);
    cacheInQueue_.addOperationWithBlock([path, bytes = std::move(bytes)] {
        FileManager::defaultManager().writeAtomically(path, bytes);
    });
}

void CiImageCache::removeImageForKey(const std::string& key) {
    if (key.empty()) return;
    forget(key);
    // Without this, a copy still on screen would go on answering lookups for the removed key.
    handedOut_.erase(key);
    FileManager::defaultManager().removeItem(cachePathForKey(key));
}

void CiImageCache::clearMemory() {
    cacheInQueue_.cancelAllOperations();
    evictUntil(0);
    // What the images and the downloads' bytes left free in the allocator's
    // heaps stays resident until handed back.
    malloc_trim(0);
}

void CiImageCache::clearDisk() {
    cacheInQueue_.cancelAllOperations();
    FileManager& files = FileManager::defaultManager();
    files.removeItem(diskCachePath_);
    // Later writes need the folder, and otherwise only the constructor creates it.
    files.createDirectory(diskCachePath_, true);
}

// The age counts from the last modification. With the clock at 1000000 the expiry is 395200: a
// file changed at 395200 goes, one changed at 395201 stays.
void CiImageCache::cleanDisk() {
    double expiry = Clock::current().wallNow().secondsSince1970 - kMaxCacheAgeSeconds;
    FileManager& files = FileManager::defaultManager();
    auto items = files.enumeratorAtPath(diskCachePath_);
    if (!items) return;
    for (const FileManager::EnumeratedItem& item : *items) {
        if (item.attributes.modificationDate.secondsSince1970 <= expiry) {
            files.removeItem(diskCachePath_ + "/" + item.relativePath);
        }
    }
}

void CiImageCache::setMemoryLimit(std::size_t bytes) {
    memoryLimit_ = bytes;
    evictUntil(memoryLimit_);
}

void CiImageCache::waitForWrites() { cacheInQueue_.waitUntilAllOperationsAreFinished(); }

UIImageRef CiImageCache::memoryImage(const std::string& key, const ReductionTarget& target) {
    auto found = memCache_.find(key);
    // An entry with too little detail counts as a miss, yet stays in memory and keeps its place in
    // the recency order.
    if (found == memCache_.end() || !serves(*found->second.image, target)) return nullptr;
    // Splicing moves the node to the front without invalidating the iterator that the entry
    // stores.
    recency_.splice(recency_.begin(), recency_, found->second.recency);
    return found->second.image;
}

UIImageRef CiImageCache::heldImage(const std::string& key, const ReductionTarget& target) {
    if (UIImageRef image = memoryImage(key, target)) return image;
    auto shown = handedOut_.find(key);
    UIImageRef image = shown == handedOut_.end() ? nullptr : shown->second.lock();
    return image && serves(*image, target) ? image : nullptr;
}

std::size_t CiImageCache::memoryCost() { return memoryCost_ + heldOutsideMemory(); }

// Forgets the pictures nobody holds any more on the way.
std::size_t CiImageCache::heldOutsideMemory() {
    std::size_t cost = 0;
    for (auto entry = handedOut_.begin(); entry != handedOut_.end();) {
        UIImageRef image = entry->second.lock();
        if (!image) {
            entry = handedOut_.erase(entry);
            continue;
        }
        // Pictures also in memCache_ are already counted in memoryCost_.
        if (!memCache_.contains(entry->first)) cost += costOf(*image);
        ++entry;
    }
    return cost;
}

void CiImageCache::keepInMemory(const std::string& key, const UIImageRef& image) {
    // The old entry goes first, so that its cost is not counted twice and the key stands in
    // recency_ only once.
    forget(key);
    std::size_t cost = costOf(*image);
    // A picture larger than the whole limit is not kept, which also stops the subtraction below
    // from wrapping around.
    if (cost > memoryLimit_) return;
    evictUntil(memoryLimit_ - cost);
    recency_.push_front(key);
    memCache_.emplace(key, MemoryEntry{image, cost, recency_.begin()});
    handedOut_[key] = image;
    memoryCost_ += cost;
}

void CiImageCache::forget(const std::string& key) {
    auto found = memCache_.find(key);
    if (found == memCache_.end()) return;
    memoryCost_ -= found->second.cost;
    recency_.erase(found->second.recency);
    memCache_.erase(found);
}

// Drops the least recently used first. With three pictures of 4 bytes and a limit of 10, dropping
// one that nobody shows brings 12 down to 8 and ends the loop; if it is still shown, its 4 move to
// held, the sum stays 12 and the next one goes too.
void CiImageCache::evictUntil(std::size_t limit) {
    std::size_t held = heldOutsideMemory();
    while (memoryCost_ + held > limit && !recency_.empty()) {
        // A copy, because forget destroys the list node and the key is needed after it.
        const std::string key = recency_.back();
        const std::size_t cost = memCache_.at(key).cost;
        forget(key);
        // A picture still shown stays in memory all the same.
        if (auto shown = handedOut_.find(key); shown != handedOut_.end() && !shown->second.expired()) held += cost;
    }
}

// Counts four bytes a pixel: 1000 by 500 pixels cost 2000000. Each side is widened before the
// product, which could overflow an int.
std::size_t CiImageCache::costOf(const UIImage& image) {
    const Image& pixels = image.CGImage();
    return static_cast<std::size_t>(pixels.pixelWidth()) * static_cast<std::size_t>(pixels.pixelHeight()) * 4;
}

}  // namespace velora::app

#pragma once

#include <any>
#include <chrono>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiImageCacheDelegate.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/ReductionTarget.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

// Images by the text of their address, in memory (decoded, least recently
// used first out once the decoded bytes pass memoryLimit) and on disk (the
// downloaded bytes, one file per key named by the key's MD5). Files are
// decoded as far reduced as the asker's target allows (a thumbnail's tile,
// by default no larger than a screen), whatever size they claim; a picture
// held in memory or still shown answers every asker whose target it has
// the detail for, and is not decoded anew; one still shown counts against
// memoryLimit beside what memory keeps. Used from the main thread only; disk
// reads and writes run on two queues of width one, and read results come
// back through the main run loop: the readers share nothing with the main
// thread but the waiting lookups and their answers, under queriesMutex_.
// Files are written atomically; what a killed write left behind is removed
// when a cache opens the folder.
class CiImageCache {
public:
    static constexpr std::size_t kDefaultMemoryLimit = 32 * 1024 * 1024;
    static constexpr double kMaxCacheAgeSeconds = 604800;
    static constexpr const char* kFolderName = "ImageCache";

    // The longer side, in pixels, of any picture the cache or the loader
    // decodes: the screen's, the largest that any of their screens draws.
    // Main thread.
    static int decodedSideLimit();
    // No larger than the screen. Main thread.
    static ReductionTarget screenTarget();
    // Reduced while decoded as `target` asks, its size in points kept; null
    // when the bytes do not decode. Any thread.
    static UIImageRef decodeWithin(const Bytes& bytes, const ReductionTarget& target);
    // Whether a picture this cache decoded has the detail that `target` asks
    // of its stored size.
    static bool serves(const UIImage& image, const ReductionTarget& target);

    // Under the Caches directory; created on first use and never destroyed.
    static CiImageCache& sharedImageCache();

    explicit CiImageCache(std::string diskCachePath);
    ~CiImageCache();
    CiImageCache(const CiImageCache&) = delete;
    CiImageCache& operator=(const CiImageCache&) = delete;

    // An empty key stands for none throughout.
    void queryDiskCacheForKey(const std::string& key, const std::shared_ptr<CiImageCacheDelegate>& delegate,
                              std::any userInfo = {}, const ReductionTarget& target = screenTarget());
    // From disk, the file is decoded at once on the calling thread.
    UIImageRef imageFromKey(const std::string& key, bool fromDisk = true,
                            const ReductionTarget& target = screenTarget());
    void storeImage(const UIImageRef& image, std::optional<Bytes> imageData, const std::string& key, bool toDisk);
    void storeImage(const UIImageRef& image, const std::string& key, bool toDisk = true);
    void removeImageForKey(const std::string& key);
    void clearMemory();
    void clearDisk();
    void cleanDisk();
    std::string cachePathForKey(const std::string& key) const;

    const std::string& diskCachePath() const { return diskCachePath_; }
    std::size_t memoryLimit() const { return memoryLimit_; }
    // Images leave memory until the rest fits.
    void setMemoryLimit(std::size_t bytes);
    // The decoded bytes that memory keeps and that the cache handed out and
    // are still shown.
    std::size_t memoryCost();
    // Blocks until the queued writes are done.
    void waitForWrites();

private:
    // A disk lookup; the reader fills in the image, if the file decodes.
    struct Query {
        std::string key;
        UIImageRef image;
        std::shared_ptr<CiImageCacheDelegate> delegate;
        std::any userInfo;
        ReductionTarget target;
    };
    struct MemoryEntry {
        UIImageRef image;
        std::size_t cost;
        std::list<std::string>::iterator recency;
    };

    std::string diskCachePath_;
    std::unordered_map<std::string, MemoryEntry> memCache_;
    // Most recently used first.
    std::list<std::string> recency_;
    std::size_t memoryCost_ = 0;
    std::size_t memoryLimit_ = kDefaultMemoryLimit;
    // Every picture the cache handed out, while anyone holds it.
    std::unordered_map<std::string, std::weak_ptr<const UIImage>> handedOut_;
    OperationQueue cacheInQueue_;
    OperationQueue cacheOutQueue_;
    // One read operation at a time works through every waiting lookup, and
    // hands the results to the main loop a batch at a time: a wake-up of the
    // main thread for each thumbnail would cost a good part of decoding it.
    static constexpr std::size_t kAnswersPerHandOver = 16;
    static constexpr auto kHandOverDelay = std::chrono::milliseconds(1);
    std::mutex queriesMutex_;
    std::deque<Query> reads_;
    bool reading_ = false;
    std::vector<Query> answers_;
    bool deliveryPosted_ = false;
    std::chrono::steady_clock::time_point batchStarted_;
    // Tasks handed to the main loop skip a cache that is gone.
    std::shared_ptr<CiImageCache*> self_;

    UIImageRef memoryImage(const std::string& key, const ReductionTarget& target);
    // In memory or still shown.
    UIImageRef heldImage(const std::string& key, const ReductionTarget& target);
    void keepInMemory(const std::string& key, const UIImageRef& image);
    void forget(const std::string& key);
    void evictUntil(std::size_t limit);
    std::size_t heldOutsideMemory();
    UIImageRef decodeForCaller(const std::string& key, const ReductionTarget& target);
    void readInBackground(Query query);
    void readWaitingQueries();
    std::optional<Query> nextRead();
    std::vector<Query> waitingFor(const std::string& key);
    void handOver(Query answer, std::chrono::steady_clock::time_point readStarted);
    void deliverAnswers();
    void deliver(const Query& answer);
    void writeInBackground(const std::string& key, Bytes bytes);
    void removeIfUndecodable(const std::string& path, const ReductionTarget& target);
    UIImageRef decodeFile(const std::string& path, const ReductionTarget& target);
    void observeApplication();
    static void removeInterruptedWrites(const std::string& folder);
    static std::size_t costOf(const UIImage& image);
};

}  // namespace velora::app

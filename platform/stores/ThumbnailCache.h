#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/stores/LibraryImage.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The square thumbnails of the photo library's pictures, made once per file
// and kept while they fit in the cache's byte budget (pixels and encoded
// bytes counted); the least recently used leave first. A file that changes
// (size or modification time) gets a new thumbnail. Thread-safe: the
// thumbnail of a file is made outside the lock, so two threads asking for
// the same new file may both make it.
class ThumbnailCache {
public:
    static constexpr std::size_t kDefaultBudgetBytes = 24u << 20;

    // The cache that assets and groups share, with the default budget.
    static ThumbnailCache& shared();

    explicit ThumbnailCache(std::size_t budgetBytes = kDefaultBudgetBytes);

    // Null for a file that cannot be read or decoded (not kept).
    std::shared_ptr<LibraryImage> thumbnailOf(const std::string& path);

    std::size_t count() const;
    std::size_t usedBytes() const;
    void removeAll();

private:
    struct Entry {
        std::string path;
        std::uint64_t size;
        std::int64_t modified;
        std::shared_ptr<LibraryImage> thumbnail;
        std::size_t bytes;
    };

    const std::size_t budgetBytes_;
    mutable std::mutex mutex_;
    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> byPath_;
    std::size_t usedBytes_ = 0;

    void insert(Entry entry);
    void evictOverBudget();
};

}  // namespace velora::platform::stores

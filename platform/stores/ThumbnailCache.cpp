/*
 * Keeps decoded thumbnails in memory up to a byte budget, dropping the least recently used first.
 * A list holds the entries, newest use at the front, and a map finds them by path; list, map and
 * byte total change together under one mutex. A cached thumbnail is used only while the file's
 * size and modification time still match.
 */
#include "platform/stores/ThumbnailCache.h"

#include <filesystem>
#include <system_error>

namespace velora::platform::stores {

namespace {

// The time is a raw clock count, compared only for equality.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
};

std::optional<FileStamp> stampOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return FileStamp{size, modified.time_since_epoch().count()};
}

}  // namespace

ThumbnailCache& ThumbnailCache::shared() {
    static auto* cache = new ThumbnailCache();  // lives until exit: any thread may ask
    return *cache;
}

ThumbnailCache::ThumbnailCache(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}

std::shared_ptr<LibraryImage> ThumbnailCache::thumbnailOf(const std::string& path) {
    // The stamp is taken before decoding: if the file changes meanwhile, the entry carries the old
    // stamp and the next request decodes again.
    const auto stamp = stampOf(path);
    if (!stamp) return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (auto found = byPath_.find(path); found != byPath_.end()) {
            const auto entry = found->second;
            if (entry->size == stamp->size && entry->modified == stamp->modified) {
                // Splicing moves the entry to the front without invalidating the iterator held in
                // the map.
                recent_.splice(recent_.begin(), recent_, entry);
                return entry->thumbnail;
            }
        }
    }
    // Decoding runs without the lock, so other requests need not wait for it. Two threads may
    // decode the same file; the later insert replaces the earlier entry.
    auto thumbnail = LibraryImage::thumbnailFromFile(path);
    if (!thumbnail) return nullptr;
    std::lock_guard lock(mutex_);
    insert({path, stamp->size, stamp->modified, thumbnail, thumbnail->memoryBytes()});
    return thumbnail;
}

// The caller must hold the mutex. An entry for the same path is taken out first, so its bytes are
// not counted twice.
void ThumbnailCache::insert(Entry entry) {
    if (auto found = byPath_.find(entry.path); found != byPath_.end()) {
        usedBytes_ -= found->second->bytes;
        recent_.erase(found->second);
        byPath_.erase(found);
    }
    usedBytes_ += entry.bytes;
    recent_.push_front(std::move(entry));
    byPath_[recent_.front().path] = recent_.begin();
    evictOverBudget();
}

void ThumbnailCache::evictOverBudget() {
    // The newest entry stays even alone over budget: its caller holds it anyway.
    while (usedBytes_ > budgetBytes_ && recent_.size() > 1) {
        // With a budget of 100 and entries of 60, 30 and 20 from newest to oldest, the 20 goes and
        // 90 remain. The map entry is erased first because its key is read from the list's last
        // entry.
        usedBytes_ -= recent_.back().bytes;
        byPath_.erase(recent_.back().path);
        recent_.pop_back();
    }
}

std::size_t ThumbnailCache::count() const {
    std::lock_guard lock(mutex_);
    return recent_.size();
}

std::size_t ThumbnailCache::usedBytes() const {
    std::lock_guard lock(mutex_);
    return usedBytes_;
}

void ThumbnailCache::removeAll() {
    std::lock_guard lock(mutex_);
    recent_.clear();
    byPath_.clear();
    usedBytes_ = 0;
}

}  // namespace velora::platform::stores

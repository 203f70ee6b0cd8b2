/*
 * Keeps scaled pictures in a list ordered by last use, with a hash index of list iterators
 * pointing into it. copyOf() asks find() first, and on a miss runs the caller's `make` and hands
 * the result to keep(), which evicts from the tail of the list. The list, the index and the byte
 * total change together under one mutex, so find() and keep() take the lock and drop() relies on
 * its caller holding it.
 */
#include "platform/graphics/ScaledCopies.h"

namespace velora::platform::graphics {
namespace {

std::size_t bytesOf(const Bitmap& bitmap) { return static_cast<std::size_t>(bitmap.stride()) * bitmap.height(); }

}  // namespace

ScaledCopies& ScaledCopies::shared() {
    static ScaledCopies copies(16 * 1024 * 1024);
    return copies;
}

ScaledCopies::ScaledCopies(std::size_t byteBudget) : byteBudget_(byteBudget) {}

std::size_t ScaledCopies::KeyHash::operator()(const Key& key) const {
    std::size_t hash = std::hash<const Bitmap*>()(key.source);
    for (const std::size_t part : {static_cast<std::size_t>(key.orientation), static_cast<std::size_t>(key.width),
                                   static_cast<std::size_t>(key.height)}) {
        hash = hash * 31 + part;
    }
    return hash;
}

std::shared_ptr<const Bitmap> ScaledCopies::copyOf(const std::shared_ptr<const Bitmap>& source,
                                                   ImageOrientation orientation, int width, int height,
                                                   const std::function<std::shared_ptr<const Bitmap>()>& make) {
    const Key key{source.get(), orientation, width, height};
    if (auto kept = find(key)) return kept;
    // Made outside the lock: another thread drawing meanwhile is not held up,
    // and two threads making the same copy at once only make it twice.
    auto pixels = make();
    // A null result is not remembered, so the next call for the same key runs `make` again.
    if (pixels) keep(key, source, pixels);
    return pixels;
}

std::size_t ScaledCopies::bytesHeld() const {
    std::lock_guard lock(mutex_);
    return bytesHeld_;
}

std::shared_ptr<const Bitmap> ScaledCopies::find(const Key& key) {
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    // The weak reference does not keep the source alive. Copies of a source that went still count
    // towards the budget until they are looked up here or evicted.
    if (found->second->source.expired()) {
        drop(found->second);
        return nullptr;
    }
    // Splicing relinks the node without invalidating iterators, so the index entry stays right.
    copies_.splice(copies_.begin(), copies_, found->second);
    return copies_.front().pixels;
}

void ScaledCopies::keep(const Key& key, const std::shared_ptr<const Bitmap>& source,
                        std::shared_ptr<const Bitmap> pixels) {
    std::lock_guard lock(mutex_);
    // Another thread may have kept the same key while this one was in `make`. Left in the list,
    // its node would later be evicted and take the new copy's index entry with it.
    if (const auto found = index_.find(key); found != index_.end()) drop(found->second);
    const std::size_t bytes = bytesOf(*pixels);
    // An oversized copy still reaches the caller, only unkept. This check also ends the loop below
    // before the list runs empty: with a budget of 100, 80 held and 30 coming, dropping a tail of
    // 20 leaves 60 + 30, which fits.
    if (bytes > byteBudget_) return;
    while (bytesHeld_ + bytes > byteBudget_) drop(std::prev(copies_.end()));
    copies_.push_front({key, source, std::move(pixels)});
    index_[key] = copies_.begin();
    bytesHeld_ += bytes;
}

// The node is erased last because its pixels and key are read first.
void ScaledCopies::drop(std::list<Copy>::iterator copy) {
    bytesHeld_ -= bytesOf(*copy->pixels);
    index_.erase(copy->key);
    copies_.erase(copy);
}

}  // namespace velora::platform::graphics

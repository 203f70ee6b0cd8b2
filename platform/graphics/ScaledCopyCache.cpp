/*
 * Remembers, for each cairo surface drawn, the placements it was drawn at, and from the second
 * draw at a placement holds a painted copy. copyFor() finds or adds the entry through entryFor(),
 * which also hooks the surface's destruction so that forget() clears its entries. A draw counter
 * stamps entries, and both the limit on sizes per picture and the byte limit drop the lowest stamp
 * first. One mutex guards all of it; the private helpers other than forget() expect it to be held
 * already.
 */
#include "platform/graphics/ScaledCopyCache.h"

#include "platform/graphics/Bitmap.h"

namespace velora::platform::graphics {

namespace {

// Cairo tells user data apart by the key's address, so the contents do not matter.
const cairo_user_data_key_t kWatchedKey{};

}  // namespace

// Never destroyed: pictures may go after static destruction has begun.
ScaledCopyCache& ScaledCopyCache::shared() {
    static auto* cache = new ScaledCopyCache();
    return *cache;
}

cairo_surface_t* ScaledCopyCache::copyFor(cairo_surface_t* picture, const Placement& placement, int width, int height,
                                          const std::function<void(cairo_t*)>& paint) {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::lock_guard lock(mutex_);
    // Refused draws return before an entry is made or the draw counter moves.
    if (width <= 0 || height <= 0 || bytes > byteLimit_) return nullptr;
    Entry& entry = entryFor(picture, placement);
    entry.lastDrawn = ++draws_;
    if (!entry.copy) {
        // Zero bytes means never drawn: the size is positive by now, so the mark left below cannot
        // be zero. For 100 x 50 pixels the first call notes 20000 and returns null, and the second
        // goes on to paint.
        if (entry.bytes == 0) {
            // The first draw at this size only leaves a mark.
            entry.bytes = bytes;
            return nullptr;
        }
        cairo_surface_t* copy = Bitmap::createSurface(width, height);
        // Cairo reports failure through an error surface rather than null, and that has to be
        // released too. The mark stays, so the next draw tries again.
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(copy);
            return nullptr;
        }
        cairo_t* cr = cairo_create(copy);
        // Runs with the mutex held. `paint` must not call into this cache or release the last
        // reference to a watched picture, since forget() would then wait for the same lock.
        paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(copy);
        entry.copy = copy;
        bytes_ += bytes;
        evictUntil(byteLimit_);
    }
    return entry.copy ? cairo_surface_reference(entry.copy) : nullptr;
}

ScaledCopyCache::Entry& ScaledCopyCache::entryFor(cairo_surface_t* picture, const Placement& placement) {
    auto found = entries_.find(picture);
    if (found == entries_.end()) {
        // No reference to the picture is taken; its address serves as the key only because the
        // hook removes the entry when the surface is destroyed.
        watch(picture);
        found = entries_.emplace(picture, std::vector<Entry>()).first;
    }
    std::vector<Entry>& sizes = found->second;
    for (Entry& entry : sizes) {
        if (entry.placement == placement) return entry;
    }
    // Marks without a copy count here as well, so a fifth placement pushes out the one drawn
    // longest ago, copy or not.
    if (sizes.size() >= kSizesPerPicture) {
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < sizes.size(); ++i) {
            if (sizes[i].lastDrawn < sizes[oldest].lastDrawn) oldest = i;
        }
        drop(sizes, oldest);
    }
    sizes.push_back({placement});
    return sizes.back();
}

// The copies go with the picture's pixels.
void ScaledCopyCache::watch(cairo_surface_t* picture) {
    // Setting it again would run the old one's end, here under the lock.
    if (cairo_surface_get_user_data(picture, &kWatchedKey)) return;
    cairo_surface_set_user_data(picture, &kWatchedKey, picture,
                                [](void* gone) { shared().forget(static_cast<cairo_surface_t*>(gone)); });
}

// Reached from cairo on whichever thread releases the picture last, hence the lock taken here.
void ScaledCopyCache::forget(cairo_surface_t* picture) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(picture);
    if (found == entries_.end()) return;
    while (!found->second.empty()) drop(found->second, 0);
    entries_.erase(found);
}

// Only painted copies were added to the byte total, so a bare mark subtracts nothing. The surface
// itself lives on while a caller still holds its own reference.
void ScaledCopyCache::drop(std::vector<Entry>& entries, std::size_t index) {
    Entry& entry = entries[index];
    if (entry.copy) {
        cairo_surface_destroy(entry.copy);
        bytes_ -= entry.bytes;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void ScaledCopyCache::evictUntil(std::size_t limit) {
    while (bytes_ > limit) {
        std::vector<Entry>* oldestSizes = nullptr;
        std::size_t oldest = 0;
        for (auto& [picture, sizes] : entries_) {
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                // Marks hold no pixels, so dropping them would not bring the total down.
                if (!sizes[i].copy) continue;
                if (!oldestSizes || sizes[i].lastDrawn < (*oldestSizes)[oldest].lastDrawn) {
                    oldestSizes = &sizes;
                    oldest = i;
                }
            }
        }
        if (!oldestSizes) return;
        drop(*oldestSizes, oldest);
    }
}

std::size_t ScaledCopyCache::byteCount() {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t ScaledCopyCache::byteLimit() {
    std::lock_guard lock(mutex_);
    return byteLimit_;
}

void ScaledCopyCache::setByteLimit(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    byteLimit_ = bytes;
    evictUntil(byteLimit_);
}

// Entries with a copy go entirely and need two draws again, while bare marks stay and get their
// copy on the next draw.
void ScaledCopyCache::clear() {
    std::lock_guard lock(mutex_);
    evictUntil(0);
}

}  // namespace velora::platform::graphics

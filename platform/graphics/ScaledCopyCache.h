#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// Pictures drawn again at the size they were last drawn at, as the tablet's
// layers keep their contents: a copy of the picture scaled to the device
// pixels it covers, so that the next draw of it at the same size (and the
// same place within a pixel) copies pixels instead of scaling the whole
// picture again. A copy is made on the second draw at one size; the copies
// stay within a byte limit, the least recently drawn going first, and go when
// their picture's pixels go. Safe from any thread.
class ScaledCopyCache {
public:
    static constexpr std::size_t kDefaultByteLimit = 16 * 1024 * 1024;
    // Sizes of one picture remembered at once.
    static constexpr std::size_t kSizesPerPicture = 4;

    // How a picture lands on the device, up to a whole-pixel move: the
    // device size of a point of the picture, where its rectangle starts within
    // its first pixel, the rectangle's size in device pixels, and its turn.
    struct Placement {
        double scaleX = 0;
        double scaleY = 0;
        double offsetX = 0;
        double offsetY = 0;
        double width = 0;
        double height = 0;
        int orientation = 0;
        bool operator==(const Placement&) const = default;
    };

    static ScaledCopyCache& shared();

    // The copy of `picture` for `placement`, `width` x `height` pixels,
    // painted by `paint` into a fresh transparent surface the first time it is
    // kept; null when none is kept yet (a first draw at this size) or it would
    // not fit. The caller owns a reference to what it gets.
    cairo_surface_t* copyFor(cairo_surface_t* picture, const Placement& placement, int width, int height,
                             const std::function<void(cairo_t*)>& paint);
    std::size_t byteCount();
    std::size_t byteLimit();
    // Copies leave until the rest fits.
    void setByteLimit(std::size_t bytes);
    void clear();

private:
    struct Entry {
        Placement placement;
        cairo_surface_t* copy = nullptr;  // null until drawn twice
        std::size_t bytes = 0;
        std::uint64_t lastDrawn = 0;
    };

    std::mutex mutex_;
    std::unordered_map<cairo_surface_t*, std::vector<Entry>> entries_;
    std::size_t bytes_ = 0;
    std::size_t byteLimit_ = kDefaultByteLimit;
    std::uint64_t draws_ = 0;

    ScaledCopyCache() = default;
    Entry& entryFor(cairo_surface_t* picture, const Placement& placement);
    void watch(cairo_surface_t* picture);
    void forget(cairo_surface_t* picture);
    void evictUntil(std::size_t limit);
    void drop(std::vector<Entry>& entries, std::size_t index);
};

}  // namespace velora::platform::graphics

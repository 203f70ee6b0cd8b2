#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace velora::platform::graphics {

// Memory for large pixel buffers, mapped from the system so that
// buffers made on one thread and freed on another go back to the system
// rather than staying resident in a thread's heap. A few freed mappings (at
// most kKeptBytes) are kept for the next buffer of the same length: a fresh
// mapping costs a page fault per page and unmapping stalls every thread of the
// process, which a stream of same-sized thumbnails would pay for each one.
// The bound holds the sixteen 160 x 120 thumbnails that a full memory cache
// lets go of while it takes in a batch read from disk.
// Thread-safe.
class PixelMappings {
public:
    static constexpr std::size_t kKeptBytes = 1280 * 1024;

    // The one bitmaps use.
    static PixelMappings& shared();

    PixelMappings() = default;
    ~PixelMappings();
    PixelMappings(const PixelMappings&) = delete;
    PixelMappings& operator=(const PixelMappings&) = delete;

    // Null when the system has no memory to give. Without `cleared`, memory
    // kept from a freed buffer comes with that buffer's pixels.
    void* take(std::size_t length, bool cleared = true);
    void giveBack(void* address, std::size_t length);

private:
    std::mutex mutex_;
    std::vector<std::pair<void*, std::size_t>> kept_;
    std::size_t keptBytes_ = 0;

    void* takeKept(std::size_t length);
};

}  // namespace velora::platform::graphics

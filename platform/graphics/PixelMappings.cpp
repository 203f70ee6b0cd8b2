/*
 * Hands out anonymous mappings for pixel buffers, trying the kept list before mmap; giveBack fills
 * that list up to the byte bound and unmaps what does not fit. The mutex guards the list and
 * keptBytes_, the sum of the kept lengths, and is not held while memory is cleared, mapped or
 * unmapped.
 */
#include "platform/graphics/PixelMappings.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace velora::platform::graphics {

PixelMappings& PixelMappings::shared() {
    static PixelMappings* mappings = new PixelMappings();  // bitmaps may be freed during exit
    return *mappings;
}

PixelMappings::~PixelMappings() {
    for (const auto& [address, length] : kept_) ::munmap(address, length);
}

void* PixelMappings::take(std::size_t length, bool cleared) {
    if (void* kept = takeKept(length)) {
        // A fresh anonymous mapping is already zero, so only a reused one needs clearing.
        if (cleared) std::memset(kept, 0, length);
        return kept;
    }
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return address == MAP_FAILED ? nullptr : address;
}

void* PixelMappings::takeKept(std::size_t length) {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find(kept_, length, &std::pair<void*, std::size_t>::second);
    if (found == kept_.end()) return nullptr;
    void* address = found->first;
    keptBytes_ -= length;
    kept_.erase(found);
    return address;
}

void PixelMappings::giveBack(void* address, std::size_t length) {
    {
        std::lock_guard lock(mutex_);
        // With 1,000,000 bytes kept, another 400,000 would pass 1,310,720 and are unmapped.
        if (keptBytes_ + length <= kKeptBytes) {
            kept_.emplace_back(address, length);
            keptBytes_ += length;
            return;
        }
    }
    ::munmap(address, length);
}

}  // namespace velora::platform::graphics

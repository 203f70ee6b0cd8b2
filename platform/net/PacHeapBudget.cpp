/*
 * Keeps a running total of a script heap's bytes by the usable size of each block, so a release
 * takes off exactly what its allocation added. Growth is checked by requested size before the C
 * allocator runs, then booked at its real size. A refusal leaves the old block and the total as
 * they were.
 */
#include "platform/net/PacHeapBudget.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

void* PacHeapBudget::allocate(std::size_t size) {
    if (!allows(size)) return nullptr;
    void* block = std::malloc(size);
    count(block);
    return block;
}

void* PacHeapBudget::reallocate(void* block, std::size_t size) {
    if (size == 0) {
        release(block);
        return nullptr;
    }
    // Read before realloc, which may free the old block.
    const std::size_t held = block ? malloc_usable_size(block) : 0;
    if (size > held && !allows(size - held)) return nullptr;
    void* moved = std::realloc(block, size);
    if (!moved) return nullptr;
    inUse_ -= held;
    count(moved);
    return moved;
}

void PacHeapBudget::release(void* block) {
    if (!block) return;
    inUse_ -= malloc_usable_size(block);
    std::free(block);
}

bool PacHeapBudget::allows(std::size_t growth) {
    // Testing growth first keeps limit_ - growth from wrapping below zero.
    if (growth <= limit_ && inUse_ <= limit_ - growth) return true;
    refused_ = true;
    return false;
}

void PacHeapBudget::count(void* block) {
    if (!block) return;
    inUse_ += malloc_usable_size(block);
    peak_ = std::max(peak_, inUse_);
}

}  // namespace velora::platform::net

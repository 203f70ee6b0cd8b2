/*
 * Hands out memory by moving a pointer through growing blocks, and returns the full-size ones to
 * the shared pool at the end.
 */
#include "formats/json/JDArena.h"

#include <algorithm>
#include <cstdint>

#include "formats/json/JDBlockPool.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// alignment is a power of two, as every alignment is.
void* JDArena::allocate(std::size_t bytes, std::size_t alignment) {
    // The distance to the next aligned address: from 0x1C with alignment 8 it is 4. A lambda,
    // since addBlock changes next_ and the distance must be taken again.
    auto padding = [&] { return (0 - reinterpret_cast<std::uintptr_t>(next_)) & (alignment - 1); };
    // The extra alignment bytes cover the largest skip in the new block. What was left of the old
    // block stays unused.
    if (!next_ || left_ < padding() + bytes) addBlock(bytes + alignment);
    const std::size_t skip = padding();
    std::byte* start = next_ + skip;
    next_ = start + bytes;
    left_ -= skip + bytes;
    return start;
}

void* JDArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    // seal() must come before the containers reach other threads, because sealed_ itself is read
    // without the lock.
    if (!sealed_) return allocate(bytes, alignment);
    std::lock_guard lock(growth_);
    return allocate(bytes, alignment);
}

JDArena::~JDArena() {
    for (Block& block : blocks_) {
        if (block.size == JDBlockPool::kBlockSize) JDBlockPool::shared().give(std::move(block.bytes));
    }
}

std::size_t JDArena::fullSizeBlocks() const {
    return static_cast<std::size_t>(std::count_if(
        blocks_.begin(), blocks_.end(), [](const Block& block) { return block.size == JDBlockPool::kBlockSize; }));
}

void JDArena::addBlock(std::size_t atLeast) {
    const std::size_t size = std::max(nextBlockSize_, atLeast);
    blocks_.push_back({size == JDBlockPool::kBlockSize ? JDBlockPool::shared().take()
                                                       : std::make_unique_for_overwrite<std::byte[]>(size),
                       size});
    next_ = blocks_.back().bytes.get();
    left_ = size;
    nextBlockSize_ = std::min(nextBlockSize_ * 2, JDBlockPool::kBlockSize);
}

}  // namespace velora::formats::json

#include "formats/json/JDArena.h"

#include <algorithm>
#include <cstdint>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// alignment is a power of two, as every alignment is.
void* JDArena::allocate(std::size_t bytes, std::size_t alignment) {
    auto padding = [&] { return (0 - reinterpret_cast<std::uintptr_t>(next_)) & (alignment - 1); };
    if (!next_ || left_ < padding() + bytes) addBlock(bytes + alignment);
    const std::size_t skip = padding();
    std::byte* start = next_ + skip;
    next_ = start + bytes;
    left_ -= skip + bytes;
    return start;
}

void JDArena::addBlock(std::size_t atLeast) {
    const std::size_t size = std::max(nextBlockSize_, atLeast);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlockSize);
}

}  // namespace velora::formats::json

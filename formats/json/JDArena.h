#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// Memory for the containers of one decoded tree: the containers themselves
// and their elements, members and tables. Allocation bumps a pointer through
// blocks that double in size; nothing is freed singly, and the blocks go
// together when the arena does. The decoder allocates from it while it builds
// a tree, on its own thread; afterwards each container keeps the arena alive
// through its allocator (JDArenaAllocator), so the arena lives exactly as long
// as the last container of the tree, on whichever thread that one dies.
class JDArena {
public:
    JDArena() = default;
    JDArena(const JDArena&) = delete;
    JDArena& operator=(const JDArena&) = delete;

    // Throws std::bad_alloc when no block can be had.
    void* allocate(std::size_t bytes, std::size_t alignment);

private:
    static constexpr std::size_t kFirstBlockSize = 4096;
    static constexpr std::size_t kLargestBlockSize = 1024 * 1024;

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlockSize_ = kFirstBlockSize;

    void addBlock(std::size_t atLeast);
};

}  // namespace velora::formats::json

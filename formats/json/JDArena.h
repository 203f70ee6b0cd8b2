#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// Memory for the containers of one decoded tree: the containers themselves
// and their elements, members and tables. Allocation bumps a pointer through
// blocks that double in size; nothing is freed singly, and the blocks go
// together when the arena does. The decoder allocates from it while it builds
// a tree, on its own thread, and holds it through a Holder meanwhile.
// Afterwards each container's shared-pointer block, allocated through
// JDArenaAllocator, counts as one holder until it is freed, so the arena
// lives exactly as long as the last container of the tree, on whichever
// thread that one dies. One counted step per container each way, where a
// shared pointer per container would take several.
class JDArena {
public:
    struct Release {
        void operator()(JDArena* arena) const { arena->release(); }
    };
    using Holder = std::unique_ptr<JDArena, Release>;

    static Holder make() { return Holder(new JDArena()); }

    JDArena(const JDArena&) = delete;
    JDArena& operator=(const JDArena&) = delete;

    // Throws std::bad_alloc when no block can be had.
    void* allocate(std::size_t bytes, std::size_t alignment);

    void retain() { holders_.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the arena when the last holder lets go.
    void release() {
        if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

private:
    static constexpr std::size_t kFirstBlockSize = 4096;
    static constexpr std::size_t kLargestBlockSize = 1024 * 1024;

    std::atomic<std::size_t> holders_{1};
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlockSize_ = kFirstBlockSize;

    JDArena() = default;
    ~JDArena() = default;
    void addBlock(std::size_t atLeast);
};

}  // namespace velora::formats::json

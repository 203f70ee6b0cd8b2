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
// thread that one dies. The Holder pays for the containers' counts ahead, in
// one counted step for many, and gives back what it did not hand out when it
// lets go; a container freed meanwhile (a failed or replaced one) gives its
// own back as always, so the arena outlives the Holder whatever the order.
class JDArena {
public:
    struct Release {
        void operator()(JDArena* arena) const { arena->releaseHolder(); }
    };
    using Holder = std::unique_ptr<JDArena, Release>;

    static Holder make() { return Holder(new JDArena()); }

    JDArena(const JDArena&) = delete;
    JDArena& operator=(const JDArena&) = delete;

    // Throws std::bad_alloc when no block can be had.
    void* allocate(std::size_t bytes, std::size_t alignment);

    // A count for a new container, taken from what the Holder paid ahead;
    // only on the thread that holds the Holder, while it holds it.
    void retain() {
        if (prepaid_ == 0) {
            holders_.fetch_add(kPrepaidCounts, std::memory_order_relaxed);
            prepaid_ = kPrepaidCounts;
        }
        --prepaid_;
    }
    // Deletes the arena when the last holder lets go.
    void release() { release(1); }

private:
    static constexpr std::size_t kFirstBlockSize = 4096;
    static constexpr std::size_t kLargestBlockSize = 1024 * 1024;
    static constexpr std::size_t kPrepaidCounts = 4096;

    // The Holder's own count and the counts it paid ahead.
    std::atomic<std::size_t> holders_{1};
    std::size_t prepaid_ = 0;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlockSize_ = kFirstBlockSize;

    JDArena() = default;
    ~JDArena() = default;
    void addBlock(std::size_t atLeast);
    void releaseHolder() { release(1 + prepaid_); }
    void release(std::size_t counts) {
        if (holders_.fetch_sub(counts, std::memory_order_acq_rel) == counts) delete this;
    }
};

}  // namespace velora::formats::json

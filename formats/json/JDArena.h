#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <mutex>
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
// The platform's Dict and Array take their storage from it through the
// standard memory-resource interface: while the decoder builds, on its
// thread alone, and once it is sealed from any thread that grows one of
// them, one at a time; that storage, too, goes only with the arena. Its
// full-size blocks come from and go back to the JDBlockPool.
class JDArena : public std::pmr::memory_resource {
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
    // The tree is built: containers that grow now may do so on any thread.
    void seal() { sealed_ = true; }
    // How many full-size blocks (JDBlockPool::kBlockSize) it holds.
    std::size_t fullSizeBlocks() const;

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
    static constexpr std::size_t kPrepaidCounts = 4096;

    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t size;
    };

    // The Holder's own count and the counts it paid ahead.
    std::atomic<std::size_t> holders_{1};
    std::size_t prepaid_ = 0;
    std::vector<Block> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlockSize_ = kFirstBlockSize;
    bool sealed_ = false;
    std::mutex growth_;

    JDArena() = default;
    ~JDArena() override;
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void addBlock(std::size_t atLeast);
    void releaseHolder() { release(1 + prepaid_); }
    void release(std::size_t counts) {
        if (holders_.fetch_sub(counts, std::memory_order_acq_rel) == counts) delete this;
    }
};

}  // namespace velora::formats::json

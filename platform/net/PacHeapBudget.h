#pragma once
#include <cstddef>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The allocator of one script heap, which refuses what would take the heap
// past `limit` bytes (as the C allocator counts them), so a script that grows
// without end fails inside the engine, which may first collect its garbage
// and try again, instead of taking the machine's memory. Not thread-safe.
class PacHeapBudget {
public:
    explicit PacHeapBudget(std::size_t limit) : limit_(limit) {}
    PacHeapBudget(const PacHeapBudget&) = delete;
    PacHeapBudget& operator=(const PacHeapBudget&) = delete;

    // nullptr when refused; the C allocator's forms otherwise.
    void* allocate(std::size_t size);
    void* reallocate(void* block, std::size_t size);
    void release(void* block);

    // Whether any allocation was refused so far.
    bool refused() const { return refused_; }
    std::size_t inUse() const { return inUse_; }
    std::size_t peak() const { return peak_; }

private:
    std::size_t limit_;
    std::size_t inUse_ = 0;
    std::size_t peak_ = 0;
    bool refused_ = false;

    bool allows(std::size_t growth);
    void count(void* block);
};

}  // namespace velora::platform::net

#pragma once

#include <cstddef>
#include <memory>

#include "formats/json/JDArena.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// A standard allocator over a shared JDArena, for std::allocate_shared: the
// shared pointer's control block keeps a copy, and with it the arena. Freeing
// does nothing; the arena frees everything when its last holder goes.
template <class T>
class JDArenaAllocator {
public:
    using value_type = T;

    explicit JDArenaAllocator(std::shared_ptr<JDArena> arena) : arena_(std::move(arena)) {}
    template <class U>
    JDArenaAllocator(const JDArenaAllocator<U>& other) : arena_(other.arena()) {}

    T* allocate(std::size_t count) { return static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) {}

    const std::shared_ptr<JDArena>& arena() const { return arena_; }

    template <class U>
    bool operator==(const JDArenaAllocator<U>& other) const {
        return arena_ == other.arena();
    }

private:
    std::shared_ptr<JDArena> arena_;
};

}  // namespace velora::formats::json

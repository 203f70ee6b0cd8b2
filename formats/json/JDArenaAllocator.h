#pragma once

#include <cstddef>

#include "formats/json/JDArena.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// A standard allocator over a JDArena, for std::allocate_shared. Copies are
// plain pointers; each allocation holds the arena until it is freed, so the
// shared pointer's control block keeps the arena alive exactly as long as it
// lives itself. Freeing memory only lets go of the arena, which frees
// everything when its last holder goes.
template <class T>
class JDArenaAllocator {
public:
    using value_type = T;

    explicit JDArenaAllocator(JDArena& arena) : arena_(&arena) {}
    template <class U>
    JDArenaAllocator(const JDArenaAllocator<U>& other) : arena_(&other.arena()) {}

    T* allocate(std::size_t count) {
        T* memory = static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T)));
        arena_->retain();
        return memory;
    }
    void deallocate(T*, std::size_t) { arena_->release(); }

    JDArena& arena() const { return *arena_; }

    template <class U>
    bool operator==(const JDArenaAllocator<U>& other) const {
        return arena_ == &other.arena();
    }

private:
    JDArena* arena_;
};

}  // namespace velora::formats::json

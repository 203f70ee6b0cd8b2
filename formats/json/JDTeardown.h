#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// A decoded tree is freed parent first, while it was built children first,
// and is mostly far larger than the processor's caches: freed one place after
// another, every container's places and every child's count would each be a
// cache miss waited for in turn. These helpers ask for that memory ahead, so
// that the misses overlap.
namespace teardown {

constexpr std::size_t kCacheLine = 64;
// How many places ahead a child container's memory is asked for.
constexpr std::size_t kAhead = 3;
// How much of a container's places is asked for at once: beyond a few lines
// the requests are dropped anyway, and a long run of places is one the
// processor fetches ahead by itself.
constexpr std::size_t kPlacesAskedAtOnce = 16 * kCacheLine;
// A shared container's count lies just before it, its places right after it.
constexpr std::ptrdiff_t kCountOffset = -16;
constexpr std::ptrdiff_t kPlacesOffset = 48;

inline void fetchBytes(const void* start, std::size_t length) {
    const auto* bytes = static_cast<const char*>(start);
    for (std::size_t offset = 0; offset < length; offset += kCacheLine) __builtin_prefetch(bytes + offset);
}

inline void fetchHeldObject(const Value& value) {
    if (const Object* object = value.objectAddress()) {
        const auto* bytes = reinterpret_cast<const char*>(object);
        __builtin_prefetch(bytes + kCountOffset);
        __builtin_prefetch(bytes + kPlacesOffset);
    }
}

// Destroys count places, each holding a value that valueOf gives.
template <class Place, class ValueOf>
void destroyPlaces(Place* places, std::size_t count, ValueOf valueOf) {
    fetchBytes(places, std::min(count * sizeof(Place), kPlacesAskedAtOnce));
    for (std::size_t i = 0; i < count && i < kAhead; ++i) fetchHeldObject(valueOf(places[i]));
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) fetchHeldObject(valueOf(places[i + kAhead]));
        std::destroy_at(places + i);
    }
}

}  // namespace teardown

}  // namespace velora::formats::json

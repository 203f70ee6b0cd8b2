#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "formats/json/JDKey.h"
#include "formats/json/JDParseToken.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// One entry of the decoder's token cache: where its string or number object
// is kept, and what identifies the value bytes it was made from. Trivial, so
// that value-initialising a table of them is one cleared block: all zero is
// an empty entry.
struct JDTokenCacheItem {
    // The object's place in the cache's object store, plus one; 0 = empty.
    std::uint16_t objectSlot;
    JDValueType kind;
    std::uint8_t byteCount;
    std::uint32_t valueHash;
    // The dictionary-key hash of a string, taken on first need; 0 = not yet.
    std::uint32_t platformHash;
    // The decode in whose arena key lies; key is stale in any other.
    std::uint32_t keyGeneration;
    const JDKey* key;
    // The value bytes: a number's text or a string's text, both short
    // enough to keep here, so that a lookup compares without leaving the entry.
    std::array<unsigned char, 16> bytes;

    bool isEmpty() const { return objectSlot == 0; }
};

static_assert(std::is_trivially_default_constructible_v<JDTokenCacheItem>);

}  // namespace velora::formats::json

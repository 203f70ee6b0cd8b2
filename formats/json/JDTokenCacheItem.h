#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/json/JDParseToken.h"
#include "platform/foundation/Value.h"

// One entry of the decoder's token cache: a string or number object and the
// value bytes it was made from. Empty while object is nil.
struct JDTokenCacheItem {
    Value object;
    std::uint32_t valueHash = 0;
    // The dictionary-key hash of a string, taken on first need; 0 = not yet.
    std::uint32_t platformHash = 0;
    JDValueType kind = JDValueType::None;
    // A number's 8 bytes; a string's bytes are the object's own text.
    std::array<unsigned char, 8> numberBytes{};

    bool isEmpty() const { return object.isNil(); }
    std::string_view keyBytes() const {
        if (kind == JDValueType::String) return object.string();
        return {reinterpret_cast<const char*>(numberBytes.data()), numberBytes.size()};
    }
};

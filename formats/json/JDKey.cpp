/*
 * Puts a key and its text into one arena block, the bytes directly behind the object: a 5-byte
 * text takes sizeof(JDKey) + 5 bytes, with no terminator.
 */
#include "formats/json/JDKey.h"

#include <cstring>
#include <new>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

const JDKey* JDKey::make(JDArena& arena, std::string_view text, std::uint32_t hash) {
    void* place = arena.allocate(sizeof(JDKey) + text.size(), alignof(JDKey));
    char* bytes = static_cast<char*>(place) + sizeof(JDKey);
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    return new (place) JDKey(std::string_view(bytes, text.size()), hash);
}

}  // namespace velora::formats::json

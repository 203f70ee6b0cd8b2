/*
 * Keeps one copy of each distinct string and hands out references to it.
 */
#include "formats/TreeXMLStringCache.h"

const std::string& TreeXMLStringCache::intern(std::string_view utf8) {
    auto found = strings_.find(utf8);
    if (found == strings_.end()) found = strings_.emplace(utf8).first;
    // Rehashing moves no elements, so references given out earlier survive later inserts.
    return *found;
}

std::uint32_t TreeXMLStringCache::hash(std::string_view bytes) {
    std::uint32_t value = 5381;
    // Bytes from 0x80 up count as negative: a lone 0xFF gives 5381 * 33 - 1 = 177572.
    for (char c : bytes) value = value * 33 + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return value;
}

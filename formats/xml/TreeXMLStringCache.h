#pragma once

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

// The strings read from one document, so that equal names and values are made
// once. Keys are compared by content and hashed as the document model always
// has (djb2 over signed bytes). A reply holds tens of thousands of strings,
// nearly all read once: they are kept in one arena, found through an open
// table, and all released with the cache. One thread, like its document.
class TreeXMLStringCache {
public:
    // The cached string equal to the bytes, added on first sight; valid as
    // long as the cache.
    std::string_view intern(std::string_view utf8);

    static std::uint32_t hash(std::string_view bytes);
    std::size_t size() const { return size_; }

private:
    struct Slot {
        const char* bytes = nullptr;
        std::size_t length = 0;
        std::uint32_t hash = 0;
    };

    std::string_view store(std::string_view utf8);
    void grow();

    std::pmr::monotonic_buffer_resource arena_;
    // A power of two in length, at most three quarters full.
    std::vector<Slot> slots_ = std::vector<Slot>(64);
    std::size_t size_ = 0;
};

}  // namespace velora::formats::xml

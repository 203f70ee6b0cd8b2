#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

// The strings read from one document, so that equal names and values are made
// once. Keys are compared by content and hashed as the document model always
// has (djb2 over signed bytes). One thread, like its document.
class TreeXMLStringCache {
public:
    // The cached string equal to the bytes, added on first sight.
    const std::string& intern(std::string_view utf8);

    static std::uint32_t hash(std::string_view bytes);
    std::size_t size() const { return strings_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return TreeXMLStringCache::hash(bytes); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> strings_;
};

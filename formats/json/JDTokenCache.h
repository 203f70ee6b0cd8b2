#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/json/JDParseToken.h"
#include "formats/json/JDTokenCacheItem.h"
#include "platform/foundation/Value.h"

// The JSON decoder's cache of string and number objects, so that repeated
// keys and values (in one document and across documents decoded with one
// decoder) are made once. A small open-addressing table found by the token's
// value hash; an entry matches only on equal hash, kind and bytes, so a hash
// collision never hands out another value. A full neighbourhood replaces an
// entry. Belongs to one decoder, and so to one thread at a time.
class JDTokenCache {
public:
    static constexpr std::size_t kCount = 1024;

    struct Lookup {
        // Valid until the next lookup or clear().
        const Value& object;
        // The entry that served or took the object; null when none did.
        JDTokenCacheItem* item;
    };

    JDTokenCache();

    // The object for the current string or number token.
    Lookup objectFor(const JDParseToken& token);
    // A dictionary key's hash, kept in the entry that holds the key.
    static std::uint32_t keyHash(JDTokenCacheItem* item, std::string_view key);
    // Empties every entry and its age.
    void clear();
    std::size_t usedCount() const;

private:
    static constexpr std::size_t kProbes = 4;
    static constexpr std::uint32_t kRandomTaps = 0x80200003;

    std::vector<JDTokenCacheItem> items_;
    // Replacement ages. Nothing raises them yet: a hit leaves its entry's age
    // and a stored entry starts at 0.
    std::vector<std::uint8_t> ages_;
    std::uint32_t randomState_ = 1;
    // The object of a lookup that no entry took.
    Value uncached_;

    static Value makeObject(const JDParseToken& token);
    static bool matches(const JDTokenCacheItem& item, const JDParseToken& token, std::string_view bytes);
    static std::string_view valueBytes(const JDParseToken& token);
    void age(std::size_t index);
    std::size_t nextRandomIndex();
    void store(JDTokenCacheItem& item, const JDParseToken& token);
};

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "formats/json/JDArena.h"
#include "formats/json/JDKey.h"
#include "formats/json/JDParseToken.h"
#include "formats/json/JDTokenCacheItem.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// The JSON decoder's cache of string and number objects, so that repeated
// keys and values (in one document and across documents decoded with one
// decoder) are made once and copied from then on, and a repeated number is
// converted once: numbers are found by their text, short ones only (longer
// ones, sizes and identifiers, seldom repeat), and so are strings. A small
// open-addressing table found by the token's value hash; an entry matches
// only on equal hash, kind and bytes, so a hash collision never hands out
// another value. A full neighbourhood replaces an entry. Belongs to one decoder, and so to one
// thread at a time.
class JDTokenCache {
public:
    static constexpr std::size_t kCount = 1024;
    // The longest number text that is cached.
    static constexpr std::size_t kNumberTextLength = kJDHashedNumberLength;
    // The longest string that is cached: one that fits in a string without
    // memory of its own. A longer one costs as much to copy out of the cache
    // as to make afresh, so keeping it would only add work.
    static constexpr std::size_t kStringTextLength = kJDHashedStringLength;
    static_assert(kStringTextLength <= sizeof(JDTokenCacheItem::bytes) &&
                  kNumberTextLength <= sizeof(JDTokenCacheItem::bytes));

    struct Lookup {
        // Valid until the next lookup or clear().
        const Value& object;
        // The entry that served or took the object; null when none did.
        JDTokenCacheItem* item;
    };

    JDTokenCache();

    // The object for the current string token, or for the current number
    // token, which convert() turns into its value unless the cache knows it
    // (it answers false, having recorded why, when it cannot); none when
    // that conversion fails.
    template <class Convert>
    std::optional<Lookup> objectFor(const JDParseToken& token, Convert&& convert) {
        const Slot slot = find(token);
        if (slot.found) return Lookup{objectOf(*slot.item), slot.item};
        if (token.valueType != JDValueType::String && !convert()) return std::nullopt;
        return take(slot.item, token);
    }
    // The object for the current string token.
    Lookup objectFor(const JDParseToken& token) {
        return *objectFor(token, [] { return true; });
    }
    // Whether the token's object would be kept; one that would not is better
    // made straight from the token (makeObject).
    static bool keeps(const JDParseToken& token);
    // The object of a string token, or of a number token already converted.
    static Value makeObject(const JDParseToken& token);
    // A dictionary key's hash, kept in the entry that holds the key.
    static std::uint32_t keyHash(JDTokenCacheItem* item, std::string_view key);
    // Starts a decode, after which keys of earlier decodes are stale.
    void beginDecode();
    // The key of a looked-up string for the current decode, with its hash: a
    // cached one is made once per decode in its arena.
    const JDKey* keyFor(const Lookup& lookup, JDArena& arena);
    // Empties every entry and its age.
    void clear();
    std::size_t usedCount() const;

private:
    static constexpr std::size_t kProbes = 4;
    static constexpr std::uint32_t kRandomTaps = 0x80200003;

    // Where a token's object is or goes: its entry when found, else the
    // entry chosen for it, or none when it is not to be kept.
    struct Slot {
        JDTokenCacheItem* item;
        bool found;
    };

    struct Table {
        std::array<JDTokenCacheItem, kCount> items;
        // Replacement ages. Nothing raises them yet: a hit leaves its entry's
        // age and a stored entry starts at 0.
        std::array<std::uint8_t, kCount> ages;
    };

    // Made at the first lookup: a decoder that never looks up (one that
    // builds plain containers) does not pay for clearing it.
    std::unique_ptr<Table> table_;
    // The cached objects, at most one per entry; a replaced entry reuses its place.
    std::deque<Value> objects_;
    std::uint32_t randomState_ = 1;
    // The current decode's number; never 0, which marks no key.
    std::uint32_t generation_ = 1;
    // The object of a lookup that no entry took.
    Value uncached_;

    Slot find(const JDParseToken& token);
    Lookup take(JDTokenCacheItem* chosen, const JDParseToken& token);
    bool matches(const JDTokenCacheItem& item, const JDParseToken& token, std::string_view bytes) const;
    const Value& objectOf(const JDTokenCacheItem& item) const { return objects_[item.objectSlot - 1]; }
    void age(std::size_t index);
    std::size_t nextRandomIndex();
    void store(JDTokenCacheItem& item, const JDParseToken& token);
};

}  // namespace velora::formats::json

/*
 * Keeps short string and number objects in a fixed hash table, so that a token seen before gets
 * its object without building it again. A lookup goes through find(), which yields a matching
 * entry, an entry to fill or nothing; take() then stores the new object or leaves it in uncached_.
 * Entries refer by place to objects_, so the table and that store change together. Dictionary keys
 * hang on the same entries but hold for one decode only, which beginDecode() marks with a new
 * generation.
 */
#include "formats/json/JDTokenCache.h"

#include <algorithm>
#include <cstring>

#include "formats/json/JDDictionary.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {

template <class Word>
Word wordAt(const unsigned char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Equality of two runs of at most 16 bytes, by two words that overlap as the
// length needs: no read strays past either run, and no library call is made
// for what is mostly a few bytes.
bool equalShortBytes(const unsigned char* a, const unsigned char* b, std::size_t length) {
    // For 11 bytes the two words cover bytes 0 to 7 and 3 to 10; for 5 bytes, in the next branch,
    // they cover 0 to 3 and 1 to 4.
    if (length >= 8) {
        return wordAt<std::uint64_t>(a) == wordAt<std::uint64_t>(b) &&
               wordAt<std::uint64_t>(a + length - 8) == wordAt<std::uint64_t>(b + length - 8);
    }
    if (length >= 4) {
        return wordAt<std::uint32_t>(a) == wordAt<std::uint32_t>(b) &&
               wordAt<std::uint32_t>(a + length - 4) == wordAt<std::uint32_t>(b + length - 4);
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

JDTokenCache::JDTokenCache() = default;

bool JDTokenCache::keeps(const JDParseToken& token) {
    const std::size_t length = token.string.size();
    if (token.valueType != JDValueType::String) return length <= kNumberTextLength;
    return length > 0 && length <= kStringTextLength;
}

JDTokenCache::Slot JDTokenCache::find(const JDParseToken& token) {
    if (!keeps(token)) return {nullptr, false};
    if (!table_) table_ = std::make_unique<Table>();
    const std::string_view bytes = token.string;

    const std::uint32_t hash = token.valueHash;
    const std::uint32_t stride = static_cast<std::uint32_t>(bytes.size()) + static_cast<std::uint32_t>(token.valueType) + 3;
    JDTokenCacheItem* chosen = nullptr;
    for (std::uint32_t probe = 0; probe < kProbes; ++probe) {
        const std::size_t index = (hash + probe * stride) & (kCount - 1);
        JDTokenCacheItem& item = table_->items[index];
        // Stopping at an empty entry loses no match, since entries are emptied only all together,
        // by clear().
        if (item.isEmpty()) return {&item, false};
        if (matches(item, token, bytes)) return {&item, true};
        // The first entry of age 0 will be replaced, but probing goes on because a match may lie
        // further along.
        if (chosen) continue;
        if (table_->ages[index] == 0) {
            chosen = &item;
        } else {
            age(index);
        }
    }
    // When no probed entry had age 0 this is null: the token goes uncached, and the ageing above
    // has brought its neighbours closer to replacement.
    return {chosen, false};
}

// The empty string, long strings and long numbers are made afresh each time.
JDTokenCache::Lookup JDTokenCache::take(JDTokenCacheItem* chosen, const JDParseToken& token) {
    if (!chosen) {
        uncached_ = makeObject(token);
        return {uncached_, nullptr};
    }
    store(*chosen, token);
    return {objectOf(*chosen), chosen};
}

std::uint32_t JDTokenCache::keyHash(JDTokenCacheItem* item, std::string_view key) {
    if (!item) return JDDictionary::keyHash(key);
    // A key that really hashes to 0 is just hashed again each time, with the same result.
    if (item->platformHash == 0) item->platformHash = JDDictionary::keyHash(key);
    return item->platformHash;
}

void JDTokenCache::beginDecode() {
    if (++generation_ != 0) return;
    // Wrapped: keys of long-gone decodes could pass for current ones.
    if (table_) {
        for (JDTokenCacheItem& item : table_->items) item.keyGeneration = 0;
    }
    generation_ = 1;
}

const JDKey* JDTokenCache::keyFor(const Lookup& lookup, JDArena& arena) {
    JDTokenCacheItem* const item = lookup.item;
    // An entry's key lies in the arena of the decode that made it, so it is reused only while the
    // generation is the same.
    if (item && item->keyGeneration == generation_) return item->key;
    const std::string& text = lookup.object.string();
    const JDKey* key = JDKey::make(arena, text, keyHash(item, text));
    if (item) {
        item->key = key;
        item->keyGeneration = generation_;
    }
    return key;
}

void JDTokenCache::clear() {
    // Table and objects must go together, as an entry's objectSlot would otherwise point into an
    // emptied store.
    uncached_ = Value();
    table_.reset();
    objects_.clear();
}

std::size_t JDTokenCache::usedCount() const {
    if (!table_) return 0;
    return static_cast<std::size_t>(std::count_if(table_->items.begin(), table_->items.end(),
                                                  [](const JDTokenCacheItem& item) { return !item.isEmpty(); }));
}

// Integers below 2^63 are signed whatever their sign; beyond that unsigned.
Value JDTokenCache::makeObject(const JDParseToken& token) {
    switch (token.valueType) {
        case JDValueType::String: return Value(std::string(token.string));
        case JDValueType::LongLong: return Value(token.longLongValue);
        case JDValueType::UnsignedLongLong:
            if (token.unsignedLongLongValue <= static_cast<std::uint64_t>(INT64_MAX)) {
                return Value(static_cast<std::int64_t>(token.unsignedLongLongValue));
            }
            return Value(token.unsignedLongLongValue);
        default: return Value(token.doubleValue);
    }
}

bool JDTokenCache::matches(const JDTokenCacheItem& item, const JDParseToken& token, std::string_view bytes) const {
    // The kind keeps the text "12" apart from the number 12, whose bytes are equal.
    if (item.valueHash != token.valueHash || item.byteCount != bytes.size() || item.kind != token.valueType) return false;
    static_assert(sizeof(item.bytes) <= 16);
    return equalShortBytes(item.bytes.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Halves an old entry's age and two others drawn at random, so that ages
// fade over time.
void JDTokenCache::age(std::size_t index) {
    table_->ages[index] >>= 1;
    table_->ages[nextRandomIndex()] >>= 1;
    table_->ages[nextRandomIndex()] >>= 1;
}

// A 32-bit Galois shift register.
std::size_t JDTokenCache::nextRandomIndex() {
    // Starting from 1 the state never becomes 0: an even state shifts to a nonzero one, and an odd
    // one takes in the top bit of the taps. The first step gives 0x80200003, so index 3.
    const bool carry = randomState_ & 1;
    randomState_ >>= 1;
    if (carry) randomState_ ^= kRandomTaps;
    return randomState_ & (kCount - 1);
}

void JDTokenCache::store(JDTokenCacheItem& item, const JDParseToken& token) {
    if (item.isEmpty()) {
        objects_.push_back(makeObject(token));
        // The size after the push is the place plus one; it is at most kCount, so it fits 16 bits.
        item.objectSlot = static_cast<std::uint16_t>(objects_.size());
    } else {
        objects_[item.objectSlot - 1] = makeObject(token);
    }
    item.valueHash = token.valueHash;
    item.platformHash = 0;
    // Generation 0 matches no decode, so a key made for the replaced text is not handed out for
    // the new one.
    item.keyGeneration = 0;
    item.kind = token.valueType;
    item.byteCount = static_cast<std::uint8_t>(token.string.size());
    // find() offers an entry only for tokens that keeps() accepts, so the text fits.
    std::memcpy(item.bytes.data(), token.string.data(), token.string.size());
    table_->ages[static_cast<std::size_t>(&item - table_->items.data())] = 0;
}

}  // namespace velora::formats::json

#include "formats/json/JDTokenCache.h"

#include <algorithm>
#include <cstring>

#include "formats/json/JDDictionary.h"

JDTokenCache::JDTokenCache() : items_(kCount), ages_(kCount, 0) {}

JDTokenCache::Lookup JDTokenCache::objectFor(const JDParseToken& token) {
    const std::string_view bytes = valueBytes(token);
    if (token.valueType == JDValueType::String && bytes.empty()) {
        uncached_ = Value(std::string());
        return {uncached_, nullptr};
    }

    const std::uint32_t hash = token.valueHash;
    const std::uint32_t stride = static_cast<std::uint32_t>(bytes.size()) + static_cast<std::uint32_t>(token.valueType) + 3;
    JDTokenCacheItem* chosen = nullptr;
    for (std::uint32_t probe = 0; probe < kProbes; ++probe) {
        const std::size_t index = (hash + probe * stride) & (kCount - 1);
        JDTokenCacheItem& item = items_[index];
        if (item.isEmpty()) {
            chosen = &item;
            break;
        }
        if (matches(item, token, bytes)) return {item.object, &item};
        if (chosen) continue;
        if (ages_[index] == 0) {
            chosen = &item;
        } else {
            age(index);
        }
    }
    if (!chosen) {
        uncached_ = makeObject(token);
        return {uncached_, nullptr};
    }
    store(*chosen, token);
    return {chosen->object, chosen};
}

std::uint32_t JDTokenCache::keyHash(JDTokenCacheItem* item, std::string_view key) {
    if (!item) return JDDictionary::keyHash(key);
    if (item->platformHash == 0) item->platformHash = JDDictionary::keyHash(key);
    return item->platformHash;
}

void JDTokenCache::clear() {
    uncached_ = Value();
    std::fill(items_.begin(), items_.end(), JDTokenCacheItem());
    std::fill(ages_.begin(), ages_.end(), 0);
}

std::size_t JDTokenCache::usedCount() const {
    return static_cast<std::size_t>(
        std::count_if(items_.begin(), items_.end(), [](const JDTokenCacheItem& item) { return !item.isEmpty(); }));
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

bool JDTokenCache::matches(const JDTokenCacheItem& item, const JDParseToken& token, std::string_view bytes) {
    return item.valueHash == token.valueHash && item.kind == token.valueType && item.keyBytes() == bytes;
}

std::string_view JDTokenCache::valueBytes(const JDParseToken& token) {
    if (token.valueType == JDValueType::String) return token.string;
    return {reinterpret_cast<const char*>(&token.doubleValue), sizeof(token.doubleValue)};
}

// Halves an old entry's age and two others drawn at random, so that ages
// fade over time.
void JDTokenCache::age(std::size_t index) {
    ages_[index] >>= 1;
    ages_[nextRandomIndex()] >>= 1;
    ages_[nextRandomIndex()] >>= 1;
}

// A 32-bit Galois shift register.
std::size_t JDTokenCache::nextRandomIndex() {
    const bool carry = randomState_ & 1;
    randomState_ >>= 1;
    if (carry) randomState_ ^= kRandomTaps;
    return randomState_ & (kCount - 1);
}

void JDTokenCache::store(JDTokenCacheItem& item, const JDParseToken& token) {
    item.object = makeObject(token);
    item.valueHash = token.valueHash;
    item.platformHash = 0;
    item.kind = token.valueType;
    if (token.valueType != JDValueType::String) std::memcpy(item.numberBytes.data(), &token.doubleValue, item.numberBytes.size());
    ages_[static_cast<std::size_t>(&item - items_.data())] = 0;
}

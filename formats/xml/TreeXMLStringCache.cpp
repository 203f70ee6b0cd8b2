#include "formats/xml/TreeXMLStringCache.h"

#include <bit>
#include <cstring>

#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

namespace {

// djb2 puts texts that differ in their last byte into neighbouring values;
// spreading them keeps an open table's probes short.
std::size_t firstSlot(std::uint32_t code, std::size_t slotCount) {
    const int bits = std::countr_zero(slotCount);
    return static_cast<std::size_t>((code * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

std::string_view TreeXMLStringCache::intern(std::string_view utf8) {
    const std::uint32_t code = hash(utf8);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = firstSlot(code, slots_.size());
    for (; slots_[at].bytes; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        const std::string_view cached(slot.bytes, slot.length);
        if (slot.hash == code && cached == utf8) return cached;
    }
    const std::string_view stored = store(utf8);
    slots_[at] = {stored.data(), stored.size(), code};
    if (++size_ * 4 > slots_.size() * 3) grow();
    return stored;
}

// Zero-terminated like the libxml2 text it copies.
std::string_view TreeXMLStringCache::store(std::string_view utf8) {
    auto* bytes = static_cast<char*>(arena_.allocate(utf8.size() + 1, 1));
    std::memcpy(bytes, utf8.data(), utf8.size());
    bytes[utf8.size()] = '\0';
    return {bytes, utf8.size()};
}

void TreeXMLStringCache::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.bytes) continue;
        std::size_t at = firstSlot(slot.hash, slots_.size());
        while (slots_[at].bytes) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

std::uint32_t TreeXMLStringCache::hash(std::string_view bytes) {
    const auto signedByte = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(bytes[at])));
    };
    // Four steps of value * 33 + byte at once, so that they need not wait on
    // one another; the result is the same.
    std::uint32_t value = 5381;
    std::size_t at = 0;
    for (; at + 4 <= bytes.size(); at += 4) {
        value = value * (33u * 33 * 33 * 33) + signedByte(at) * (33u * 33 * 33) + signedByte(at + 1) * (33u * 33) +
                signedByte(at + 2) * 33u + signedByte(at + 3);
    }
    for (; at < bytes.size(); ++at) value = value * 33 + signedByte(at);
    return value;
}

}  // namespace velora::formats::xml

/*
 * Keeps compiled patterns in a set-associative table and UTF-16 copies of subjects in two small
 * buffer sets. A caller first gets an entry from lookup(), which compiles on a miss, then calls
 * bind() to attach the converted subject and the search range. Entries point at buffers they do
 * not own, and a buffer can be refilled for another subject, so bind() checks its content again
 * each time. The flush calls drop everything or what belongs to one subject.
 */
#include "formats/regex/RXRegexCache.h"

#include "formats/regex/RXLowMemoryWarningObserver.h"
#include "formats/regex/RXRegexErrors.h"
#include "formats/regex/UTF16Conversion.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

namespace {

constexpr const char* kBufferSetupFailed = "Failed to set up UTF16 buffer.";

}  // namespace

RXRegexCache& RXRegexCache::shared() {
    // Allocated once and never deleted, so the cache stays usable while other static objects are
    // being destroyed.
    static RXRegexCache* cache = new RXRegexCache();
    return *cache;
}

RXRegexCache::RXRegexCache() {
    for (auto& buffer : fixed_.buffers) buffer = RXUTF16Buffer(kFixedBufferUnits);
    RXLowMemoryWarningObserver::registerOnce();
}

std::uint32_t RXRegexCache::hashOf(std::string_view text) {
    // 32-bit FNV-1a over the UTF-8 bytes, wrapping on overflow; "a" gives 0xE40C292C. Reading
    // unsigned char keeps bytes from 0x80 up from being sign-extended.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

RXCachedRegex* RXRegexCache::lookup(std::string_view pattern, RXRegexOptions options, ErrorRef* error) {
    // The checks run from cheapest to dearest: the last entry, the lookaside guess, then the
    // pattern's set. The pattern is hashed only once the first two have missed.
    if (lastUsed_ && lastUsed_->matches(pattern, options)) return lastUsed_;
    lastUsed_ = nullptr;
    const int candidate = lookaside_[lookasideSlot(pattern, options)];
    if (entries_[candidate].matches(pattern, options)) return recordUse(candidate, pattern);
    const std::uint32_t hash = hashOf(pattern);
    const int set = setOf(hash, options);
    for (int way = 0; way < kWays; ++way) {
        // Set s owns the entries from s * kWays to s * kWays + kWays - 1; recordUse() gets the way
        // back with number % kWays.
        const int number = set * kWays + way;
        if (entries_[number].regexHash() == hash && entries_[number].matches(pattern, options)) {
            return recordUse(number, pattern);
        }
    }
    return compileInto(set * kWays + lru_[set].victim(), pattern, hash, options, error);
}

RXCachedRegex* RXRegexCache::compileInto(int victim, std::string_view pattern, std::uint32_t hash,
                                         RXRegexOptions options, ErrorRef* error) {
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    entries_[victim].compile(pattern, hash, options, parseError, status);
    if (U_SUCCESS(status)) return recordUse(victim, pattern);
    // A failed compile skips recordUse(), so neither the lookaside nor the LRU state is updated
    // for this slot.
    lastUsed_ = nullptr;
    if (error) {
        RXErrorContext context(pattern, options, status);
        context.parseError = &parseError;
        *error = RXRegexErrors::error(context, RXRegexErrors::kCompileFailed);
    }
    return nullptr;
}

RXCachedRegex* RXRegexCache::recordUse(int number, std::string_view pattern) {
    RXCachedRegex& entry = entries_[number];
    lastUsed_ = &entry;
    // The number is stored in one byte, so entry numbers must stay below 256.
    lookaside_[lookasideSlot(pattern, entry.options())] = static_cast<std::uint8_t>(number);
    lru_[setOf(entry.regexHash(), entry.options())].use(number % kWays);
    return &entry;
}

int RXRegexCache::lookasideSlot(std::string_view pattern, RXRegexOptions options) {
    // The caller's text address is only a hint: a slot's entry is always
    // compared by content.
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pattern.data()));
    // Dropping four address bits puts texts from one 16-byte block in the same slot when their
    // options agree. Address 0x1234 with options 2 gives 291 + 2 + 0 = 293 before the modulo.
    return static_cast<int>(((address >> 4) + options + (options >> 4)) % kLookasideSlots);
}

bool RXRegexCache::bind(RXCachedRegex& entry, std::string_view subject, std::size_t length, RXRange range,
                        std::optional<RXException>& delayed) {
    const std::uint32_t hash = hashOf(subject);
    auto& binding = entry.binding();
    // Matching hash and length are not enough, as the buffer may since have been refilled for
    // another subject; holds() checks that.
    const bool unchanged = binding.bound && binding.setToHash == hash && binding.setToLength == length &&
                           binding.buffer && binding.buffer->holds(subject, hash);
    if (unchanged) {
        // Called for its effect on the LRU order, so that a buffer in use is not the next victim.
        bufferFor(subject, hash, length);
        if (binding.buffer->uniChar() != binding.setToUniChar) {
            binding.setToUniChar = binding.buffer->uniChar();
            binding.setToRange = RXRange::notFound();
        }
    } else {
        attachBuffer(entry, subject, hash, length);
    }
    UErrorCode status = U_ZERO_ERROR;
    entry.setRange(range, status);
    if (U_SUCCESS(status)) return true;
    // Clearing the pointer makes the next bind() fail the `unchanged` test and attach the subject
    // afresh.
    binding.buffer = nullptr;
    binding.setToRange = binding.lastFindRange = binding.lastMatchRange = RXRange::notFound();
    // An exception already waiting is kept, so the first failure is the one reported.
    if (!delayed) delayed = RXRegexErrors::assertion(kBufferSetupFailed);
    return false;
}

void RXRegexCache::attachBuffer(RXCachedRegex& entry, std::string_view subject, std::uint32_t hash,
                                std::size_t length) {
    if (entry.binding().bound) entry.clearSubject();
    auto& binding = entry.binding();
    binding.bound = true;
    binding.setToHash = hash;
    binding.setToLength = length;
    binding.buffer = &bufferFor(subject, hash, length);
    binding.setToUniChar = binding.buffer->uniChar();
    binding.setToRange = RXRange::notFound();
}

RXUTF16Buffer& RXRegexCache::bufferFor(std::string_view subject, std::uint32_t hash, std::size_t length) {
    BufferSet& set = bufferSetFor(length);
    for (int way = 0; way < kWays; ++way) {
        if (set.buffers[way].holds(subject, hash)) {
            set.lru.use(way);
            return set.buffers[way];
        }
    }
    // The victim may still be referenced by another entry's binding; that entry notices in its
    // next bind().
    const int victim = set.lru.victim();
    set.buffers[victim].clear(false);
    set.buffers[victim].fill(subject, hash);
    set.lru.use(victim);
    return set.buffers[victim];
}

void RXRegexCache::flushAll() {
    lastUsed_ = nullptr;
    for (auto& entry : entries_) entry.clear();
    // Fixed buffers keep their preallocated storage, while dynamic ones give theirs back.
    clearBuffers(fixed_, false);
    clearBuffers(dynamic_, true);
}

void RXRegexCache::flushSubject(std::string_view subject) {
    const std::uint32_t hash = hashOf(subject);
    const std::size_t length = UTF16Conversion::length(subject);
    for (auto& entry : entries_) {
        const auto& binding = entry.binding();
        // Compares hash and length but not the text, so a colliding subject may be dropped too and
        // must then be bound again.
        if (binding.bound && binding.setToHash == hash && binding.setToLength == length) entry.clearSubject();
    }
    clearBuffersMatching(fixed_, hash, length, false);
    clearBuffersMatching(dynamic_, hash, length, false);
}

void RXRegexCache::forgetSubject(RXCachedRegex& entry, std::string_view subject) {
    if (entry.binding().buffer) entry.binding().buffer->clear(false);
    // Read before clearSubject() below, because the length selects the buffer set to search.
    const std::size_t length = entry.binding().setToLength;
    clearBuffersMatching(bufferSetFor(length), hashOf(subject), length, false);
    entry.clearSubject();
}

// Scans all entries without touching the LRU order or lastUsed_, and gives -1 when none matches.
int RXRegexCache::entryNumberOf(std::string_view pattern, RXRegexOptions options) const {
    for (int number = 0; number < kEntries; ++number) {
        if (entries_[number].matches(pattern, options)) return number;
    }
    return -1;
}

void RXRegexCache::clearBuffersMatching(BufferSet& set, std::uint32_t hash, std::size_t length, bool freeStorage) {
    for (auto& buffer : set.buffers) {
        if (!buffer.empty() && buffer.hash() == hash && buffer.length() == length) buffer.clear(freeStorage);
    }
}

void RXRegexCache::clearBuffers(BufferSet& set, bool freeStorage) {
    for (auto& buffer : set.buffers) buffer.clear(freeStorage);
}

}  // namespace velora::formats::regex

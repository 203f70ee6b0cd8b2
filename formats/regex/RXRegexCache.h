#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "formats/regex/RXCachedRegex.h"
#include "formats/regex/RXException.h"
#include "formats/regex/RXLruSet.h"
#include "formats/regex/RXUTF16Buffer.h"
#include "platform/foundation/Error.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// The process-wide cache of compiled expressions: 13 sets of 4 entries chosen
// by the pattern's hash, a 64-slot lookaside table, the last-used entry, and
// two sets of 4 conversion buffers for subjects (short ones below 2048 units,
// long ones from 2048).
//
// One mutex guards all of it. Callers take it with lock() and hold it for the
// whole operation, including building results; the operations below require
// it held. Exceptions made under the lock are handed back to be raised after
// unlocking. Callers may come from any thread. The first use registers the
// low-memory purge.
class RXRegexCache {
public:
    static constexpr int kSets = 13;
    static constexpr int kWays = RXLruSet::kWays;
    static constexpr int kEntries = kSets * kWays;
    static constexpr int kLookasideSlots = 64;
    static constexpr std::size_t kFixedBufferUnits = 2048;

    static RXRegexCache& shared();
    static std::uint32_t hashOf(std::string_view text);
    // The set a pattern's entry lives in.
    static int setOf(std::uint32_t hash, RXRegexOptions options) { return static_cast<int>((hash ^ options) % kSets); }

    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
    std::unique_lock<std::mutex> tryLock() { return std::unique_lock(mutex_, std::try_to_lock); }

    // Finds or compiles the pattern; nullptr when it does not compile, with the
    // compile error in `error` when given.
    RXCachedRegex* lookup(std::string_view pattern, RXRegexOptions options, ErrorRef* error);
    // Binds `subject` (of `length` UTF-16 units) to a looked-up entry and
    // hands ICU the part `range`, which must fit the subject. False with
    // `delayed` set when the subject cannot be handed to ICU.
    bool bind(RXCachedRegex& entry, std::string_view subject, std::size_t length, RXRange range,
              std::optional<RXException>& delayed);

    // Empties every entry and buffer.
    void flushAll();
    // Forgets a subject wherever it is bound or buffered (by hash and length).
    void flushSubject(std::string_view subject);
    // Drops the entry's binding and the buffers of a subject about to change.
    void forgetSubject(RXCachedRegex& entry, std::string_view subject);

    // Inspection: the number of the entry holding the pattern, or -1.
    int entryNumberOf(std::string_view pattern, RXRegexOptions options) const;
    const RXCachedRegex& entry(int number) const { return entries_[number]; }

private:
    struct BufferSet {
        std::array<RXUTF16Buffer, kWays> buffers;
        RXLruSet lru;
    };

    std::mutex mutex_;
    std::array<RXCachedRegex, kEntries> entries_;
    std::array<RXLruSet, kSets> lru_;
    std::array<std::uint8_t, kLookasideSlots> lookaside_{};
    RXCachedRegex* lastUsed_ = nullptr;
    BufferSet fixed_;
    BufferSet dynamic_;

    RXRegexCache();
    static int lookasideSlot(std::string_view pattern, RXRegexOptions options);
    RXCachedRegex* compileInto(int victim, std::string_view pattern, std::uint32_t hash, RXRegexOptions options,
                               ErrorRef* error);
    RXCachedRegex* recordUse(int number, std::string_view pattern);
    int numberOf(const RXCachedRegex& entry) const { return static_cast<int>(&entry - entries_.data()); }
    BufferSet& bufferSetFor(std::size_t length) { return length < kFixedBufferUnits ? fixed_ : dynamic_; }
    RXUTF16Buffer& bufferFor(std::string_view subject, std::uint32_t hash, std::size_t length);
    void attachBuffer(RXCachedRegex& entry, std::string_view subject, std::uint32_t hash, std::size_t length);
    void clearBuffersMatching(BufferSet& set, std::uint32_t hash, std::size_t length, bool freeStorage);
    static void clearBuffers(BufferSet& set, bool freeStorage);
};

}  // namespace velora::formats::regex

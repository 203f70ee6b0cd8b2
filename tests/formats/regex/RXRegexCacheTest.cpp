/*
 * Checks the shared cache of compiled patterns: how entries are found, evicted, unbound from their
 * subject and purged on low memory. The tests fill it through RXRegexAdditions and then look at
 * the entries directly, holding the guard from lock() while they do. Each entry belongs to a set
 * of four and may be bound to the subject it last searched. The cache is one object for all tests,
 * so each starts by flushing it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "formats/regex/RXLowMemoryWarningObserver.h"
#include "formats/regex/RXRegexAdditions.h"
#include "formats/regex/RXRegexCache.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ApplicationNotifications.h"

using namespace velora::formats::regex;
using namespace velora::platform;

class RXRegexCacheTest : public ::testing::Test {
protected:
    RXRegexCache& cache = RXRegexCache::shared();

    // Counts such as "one compiled entry" hold only if the patterns of earlier tests are gone.
    void SetUp() override { RXRegexAdditions::clearStringCache(); }

    // The guard is held over the whole scan, so the count describes one moment, and is let go on
    // return.
    int compiledEntries() {
        auto guard = cache.lock();
        int count = 0;
        for (int n = 0; n < RXRegexCache::kEntries; ++n) count += cache.entry(n).compiled() ? 1 : 0;
        return count;
    }
    // Answers -1 when the pattern has no entry. The lookup is made with options 0, which the
    // tests' own patterns use too.
    int entryNumberOf(const std::string& pattern) {
        auto guard = cache.lock();
        return cache.entryNumberOf(pattern, 0);
    }
    // Distinct patterns that all land in one set.
    static std::vector<std::string> patternsOfOneSet(int count) {
        // Tries "p0", "p1" and so on and keeps those that fall into the set of "p0", which is
        // therefore the first of the list.
        std::vector<std::string> patterns;
        const int set = RXRegexCache::setOf(RXRegexCache::hashOf("p0"), 0);
        for (int i = 0; static_cast<int>(patterns.size()) < count; ++i) {
            const std::string pattern = "p" + std::to_string(i);
            if (RXRegexCache::setOf(RXRegexCache::hashOf(pattern), 0) == set) patterns.push_back(pattern);
        }
        return patterns;
    }
};

TEST_F(RXRegexCacheTest, EqualPatternTextsShareOneCompiledEntry) {
    const std::string first = "a(b)c";
    // A copy with its own storage: the entry has to be found by the text of the pattern, not by
    // its address.
    const std::string second = first;
    RXRegexAdditions::isMatchedByRegex("abc", first);
    RXRegexAdditions::isMatchedByRegex("xyz", second);
    EXPECT_EQ(compiledEntries(), 1);
}

TEST_F(RXRegexCacheTest, FullSetEvictsItsLeastRecentlyUsedEntry) {
    // A set holds four entries, so the fifth pattern must push one out.
    const auto patterns = patternsOfOneSet(5);
    const int set = RXRegexCache::setOf(RXRegexCache::hashOf(patterns[0]), 0);
    for (int i = 0; i < 4; ++i) RXRegexAdditions::isRegexValid(patterns[i]);
    // A flush keeps the set's order of use, so the ways the patterns took
    // depend on the tests before.
    std::set<int> ways;
    for (int i = 0; i < 4; ++i) ways.insert(entryNumberOf(patterns[i]));
    // Set n owns the entries 4n to 4n + 3, for example 8 to 11 for set 2.
    EXPECT_EQ(ways, (std::set<int>{set * 4, set * 4 + 1, set * 4 + 2, set * 4 + 3}));
    const int first = entryNumberOf(patterns[0]);
    const int second = entryNumberOf(patterns[1]);
    // Using pattern 0 again leaves pattern 1 the oldest, so pattern 4 takes over its entry number.
    // The lookups above do not count as use; if they did, pattern 2 would be the oldest by now.
    RXRegexAdditions::isRegexValid(patterns[0]);
    RXRegexAdditions::isRegexValid(patterns[4]);
    EXPECT_EQ(entryNumberOf(patterns[1]), -1);
    EXPECT_EQ(entryNumberOf(patterns[4]), second);
    EXPECT_EQ(entryNumberOf(patterns[0]), first);
}

TEST_F(RXRegexCacheTest, FlushingASubjectUnbindsOnlyThatSubject) {
    RXRegexAdditions::isMatchedByRegex("bound text", "t");
    const int number = entryNumberOf("t");
    RXRegexAdditions::flushCachedRegexData("never matched");
    {
        // The braces let the lock go before the next flush, which works on the same cache.
        auto guard = cache.lock();
        EXPECT_TRUE(cache.entry(number).binding().bound);
    }
    RXRegexAdditions::flushCachedRegexData("bound text");
    auto guard = cache.lock();
    EXPECT_FALSE(cache.entry(number).binding().bound);
    // A flush by subject drops only the binding; the compiled pattern stays for the next search.
    EXPECT_TRUE(cache.entry(number).compiled());
}

TEST_F(RXRegexCacheTest, LongSubjectsAndRebindingGiveFreshResults) {
    std::string longText(3000, 'a');
    longText += "Zé";
    // The 3000 a's fill units 0 to 2999, so Z is at 3000 and é at 3001.
    EXPECT_EQ(RXRegexAdditions::rangeOfRegex(longText, "Z"), (RXRange{3000, 1}));
    EXPECT_EQ(RXRegexAdditions::rangeOfRegexInRange(longText, "a", {2990, 11}), (RXRange{2990, 1}));
    // The same string object with the same length but other text: an answer taken from the earlier
    // binding would still be 3000.
    longText[0] = 'Z';
    EXPECT_EQ(RXRegexAdditions::rangeOfRegex(longText, "Z"), (RXRange{0, 1}));
}

// An empty match at the end of the text leaves nothing to continue: asking
// again must not read that as "no further match".
TEST_F(RXRegexCacheTest, RepeatedQueriesAfterAnEmptyMatchAnswerTheSame) {
    // The first round may bind the entries afresh; the later ones meet the state that the earlier
    // rounds left.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(RXRegexAdditions::isMatchedByRegex("", "^\\s*$")) << round;
        EXPECT_EQ(RXRegexAdditions::rangeOfRegex("", "x*"), (RXRange{0, 0})) << round;
        EXPECT_EQ(RXRegexAdditions::rangeOfRegexInRange("ab", "x*", {2, 0}), (RXRange{2, 0})) << round;
        // "x*" matches empty at 0, at 1 and at the end, 2, hence three pieces. The query after it
        // must start at 0 again although this one stopped at the end.
        EXPECT_EQ(RXRegexAdditions::componentsMatchedByRegex("ab", "x*"), (std::vector<std::string>{"", "", ""}))
            << round;
        EXPECT_EQ(RXRegexAdditions::rangeOfRegex("ab", "x*"), (RXRange{0, 0})) << round;
    }
}

TEST_F(RXRegexCacheTest, LowMemoryPurgeWaitsForTheLockWithoutBlocking) {
    // With a manual clock the retry falls due when the test advances the time, not after a real
    // delay.
    auto clock = ManualClock::install();
    RXRegexAdditions::isRegexValid("kept");
    {
        auto busy = cache.lock();
        // The warning is posted by the thread that holds the lock. A purge that waited for the
        // lock inside this call would wait for its own thread.
        NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
    }
    EXPECT_EQ(compiledEntries(), 1);
    clock->advanceSeconds(RXLowMemoryWarningObserver::kRetryDelaySeconds);
    // The retry needs the main run loop to turn, so the loop runs until the cache is empty or two
    // seconds have passed.
    RunLoop::main().runUntil([&] { return compiledEntries() == 0; }, std::chrono::seconds(2));
    EXPECT_EQ(compiledEntries(), 0);
    Clock::install(nullptr);
}

TEST_F(RXRegexCacheTest, ConcurrentOperationsAgreeWithSingleThreadedResults) {
    // More patterns than entries and subjects on both sides of the 2048-unit
    // buffer limit, so threads evict each other's entries and buffers.
    constexpr int kThreads = 8;
    constexpr int kPatterns = 80;
    std::vector<std::string> subjects;
    // Subject i has 700 * i + 4 units: 4, 704 and 1404 lie below the limit, 2104, 2804 and 3504
    // above it.
    for (int i = 0; i < 6; ++i) subjects.push_back(std::string(i * 700, 'x') + "é" + std::to_string(i) + ",y");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                // 7 and 80 have no common factor, so a thread passes through all 80 patterns in 80
                // rounds, and the threads are one pattern apart.
                const int p = (i * 7 + t) % kPatterns;
                const std::string& subject = subjects[(i + t) % subjects.size()];
                // No subject contains a q, so the second alternative only makes the pattern texts
                // differ. The captured digit must be the subject's index whichever pattern is
                // used.
                const std::string pattern = "é(\\d)|q" + std::to_string(p);
                const auto digit = RXRegexAdditions::stringByMatchingCapture(subject, pattern, 1);
                const auto pieces = RXRegexAdditions::componentsSeparatedByRegex(subject, ",");
                const std::size_t index = static_cast<std::size_t>(&subject - subjects.data());
                if (digit != std::to_string(index) || !pieces || pieces->size() != 2 || pieces->back() != "y") {
                    ++wrong;
                }
                // Unbinds a subject that other threads may be searching at that moment; their
                // results must not change.
                if (i % 50 == 0) RXRegexAdditions::flushCachedRegexData(subject);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

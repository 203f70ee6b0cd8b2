// The same match repeated with the cache, against compiling it each time with ICU.
#include <benchmark/benchmark.h>

#include <unicode/uregex.h>

#include <string>

#include "formats/regex/RXRegexAdditions.h"
#include "formats/regex/UTF16Conversion.h"

using namespace velora::formats::regex;

namespace {

// One benchmark iteration runs this many matches, and both functions count them as items, so 3
// iterations report 300,000 and the two rates compare directly.
constexpr int kRepetitions = 100000;
const std::string kPattern = "(^13[4-9]|147|15[0-2]|15[7-9]|18[278])[0-9]{8}$";
// Matches the pattern: 138 fits 13[4-9], and 12345678 supplies the eight digits before the end.
const std::string kSubject = "13812345678";

void CachedMatch(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kRepetitions; ++i) {
            benchmark::DoNotOptimize(RXRegexAdditions::isMatchedByRegex(kSubject, kPattern));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRepetitions);
}

void CompileEachTimeWithICU(benchmark::State& state) {
    // Converted once, ahead of the timed loop, while the subject is converted again on every
    // repetition.
    const std::u16string pattern = UTF16Conversion::toUTF16(kPattern);
    for (auto _ : state) {
        for (int i = 0; i < kRepetitions; ++i) {
            // Fresh for every repetition, because ICU calls return at once when handed a status
            // that already holds a failure.
            UErrorCode status = U_ZERO_ERROR;
            const std::u16string subject = UTF16Conversion::toUTF16(kSubject);
            URegularExpression* regex = uregex_open(reinterpret_cast<const UChar*>(pattern.data()),
                                                    static_cast<int32_t>(pattern.size()), 0, nullptr, &status);
            // ICU refers to this text without copying it, so subject has to outlive the find
            // below.
            uregex_setText(regex, reinterpret_cast<const UChar*>(subject.data()),
                           static_cast<int32_t>(subject.size()), &status);
            benchmark::DoNotOptimize(uregex_find(regex, 0, &status));
            uregex_close(regex);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRepetitions);
}

}  // namespace

BENCHMARK(CachedMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileEachTimeWithICU)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

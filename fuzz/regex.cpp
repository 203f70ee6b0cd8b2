// The regular-expression operations on a pattern and a subject cut from the
// input: the first byte gives the pattern's length. Both are bounded, so that
// a pattern that backtracks exponentially ("(\D+)+x") cannot pass for a hang:
// the library sets ICU no time limit, and its patterns are the program's own.
// Some patterns never finish in ICU itself (a lazy loop of an empty group
// before a literal run, "()+?" then U+FFFD seven times, on "\xff" and NULs);
// such an input says nothing of the library and is passed over.
#include <unicode/uregex.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/regex/RXException.h"
#include "formats/regex/RXRegexAdditions.h"
#include "formats/regex/UTF16Conversion.h"

using namespace velora::formats::regex;

namespace {

constexpr std::size_t kMaxPattern = 24;
constexpr std::size_t kMaxSubject = 12;
// In ICU's steps of matching work, roughly milliseconds.
constexpr int32_t kIcuTimeLimit = 2000;

// Whether ICU alone finds every match of the pattern in the subject within
// its time limit (a pattern it refuses counts: the library reports those).
bool icuFinishes(std::string_view pattern, std::string_view subject) {
    const std::u16string patternUnits = UTF16Conversion::toUTF16(pattern);
    const std::u16string subjectUnits = UTF16Conversion::toUTF16(subject);
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* regex = uregex_open(reinterpret_cast<const UChar*>(patternUnits.data()),
                                            static_cast<int32_t>(patternUnits.size()), 0, nullptr, &status);
    if (U_FAILURE(status)) return true;
    uregex_setTimeLimit(regex, kIcuTimeLimit, &status);
    uregex_setText(regex, reinterpret_cast<const UChar*>(subjectUnits.data()),
                   static_cast<int32_t>(subjectUnits.size()), &status);
    while (U_SUCCESS(status) && uregex_findNext(regex, &status)) {
    }
    uregex_close(regex);
    return status != U_REGEX_TIME_OUT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t patternLength = std::min<std::size_t>({data[0], kMaxPattern, rest.size()});
    const std::string pattern(rest.substr(0, patternLength));
    const std::string subject(rest.substr(patternLength, kMaxSubject));
    if (!icuFinishes(pattern, subject)) return 0;
    try {
        RXRegexAdditions::isMatchedByRegex(subject, pattern);
        RXRegexAdditions::rangeOfRegex(subject, pattern);
        RXRegexAdditions::componentsSeparatedByRegex(subject, pattern);
        RXRegexAdditions::componentsMatchedByRegex(subject, pattern);
        RXRegexAdditions::arrayOfCaptureComponentsMatchedByRegex(subject, pattern);
        RXRegexAdditions::stringByReplacingOccurrencesOfRegex(subject, pattern, "<$0>");
        std::string receiver = subject;
        RXRegexAdditions::replaceOccurrencesOfRegex(receiver, pattern, "$1");
        RXRegexAdditions::enumerateStringsMatchedByRegex(
            subject, pattern, [](std::int64_t, std::span<const std::string>, std::span<const RXRange>, bool&) {});
    } catch (const RXException&) {
        // Bad arguments and matching failures raise, as the operations promise.
    }
    return 0;
}

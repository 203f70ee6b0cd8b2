// The regular-expression operations on a pattern and a subject cut from the
// input: the first byte gives the pattern's length. Both are bounded, so that
// a pattern that backtracks exponentially ("(\D+)+x") cannot pass for a hang:
// the library sets ICU no time limit, and its patterns are the program's own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/regex/RXException.h"
#include "formats/regex/RXRegexAdditions.h"

using namespace velora::formats::regex;

namespace {

constexpr std::size_t kMaxPattern = 24;
constexpr std::size_t kMaxSubject = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t patternLength = std::min<std::size_t>({data[0], kMaxPattern, rest.size()});
    const std::string pattern(rest.substr(0, patternLength));
    const std::string subject(rest.substr(patternLength, kMaxSubject));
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

/*
 * Wraps one ICU date format per object, converting between UTF-8 text and ICU's UTF-16, and
 * between seconds and ICU's milliseconds. The constructor opens the format; if that fails, format_
 * stays null and the other methods give an empty result or do nothing. Formatting and parsing
 * share that format, so the AM and PM texts set on it apply to both.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/udat.h>

#include <algorithm>
#include <atomic>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"

namespace velora::platform {

namespace {

constexpr double kUDateMillisPerSecond = 1000.0;
constexpr int kAMIndex = 0;
constexpr int kPMIndex = 1;

// A plain count that orders no other data, so relaxed access is enough.
std::atomic<std::size_t> opened{0};

int32_t icuLength(const std::u16string& text) {
    return static_cast<int32_t>(text.size());
}

}  // namespace

void DateFormatter::Closer::operator()(void** format) const {
    udat_close(format);
}

DateFormatter::DateFormatter(std::string_view pattern, std::string_view localeIdentifier,
                             std::string_view timeZone) {
    std::string locale = localeIdentifier.empty() ? Device::current().localeIdentifier() : std::string(localeIdentifier);
    std::u16string patternText = Text::toUtf16(pattern);
    std::u16string zone = Text::toUtf16(timeZone);
    UErrorCode status = U_ZERO_ERROR;
    // Counted before the attempt, so failed openings are included.
    opened.fetch_add(1, std::memory_order_relaxed);
    // UDAT_PATTERN as both styles makes ICU use the pattern text; a null zone selects the default
    // time zone.
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), zone.empty() ? nullptr : zone.data(),
                                    icuLength(zone), patternText.data(), icuLength(patternText), &status);
    if (U_FAILURE(status)) return;
    format_.reset(format);
    // A lenient format would roll an impossible date over, such as 32 January into 1 February.
    udat_setLenient(format, false);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::size_t DateFormatter::openedCount() { return opened.load(std::memory_order_relaxed); }

DateFormatter DateFormatter::rfc1123() {
    return DateFormatter(kRfc1123Pattern, kPosixLocale, kGmt);
}

// Builds the pattern from the text's shape: a comma adds the weekday, two colons add the seconds.
// "06 Nov 1994 08:49 GMT" is read with "dd MMM yyyy HH:mm z".
std::optional<Date> DateFormatter::dateFromRFC1123String(std::string_view text) {
    std::string pattern = "dd MMM yyyy HH:mm";
    if (text.find(',') != std::string_view::npos) pattern = "EEE, " + pattern;
    if (std::count(text.begin(), text.end(), ':') == 2) pattern += ":ss";
    return DateFormatter(pattern + " z", kPosixLocale).dateFromString(text);
}

std::string DateFormatter::stringFromDate(Date date) const {
    if (!format_) return {};
    UDate when = date.secondsSince1970 * kUDateMillisPerSecond;
    UErrorCode status = U_ZERO_ERROR;
    // Asks for the length only: with no buffer ICU reports an overflow and returns the units
    // needed. Any other status means there is no text to fetch.
    int32_t length = udat_format(format_.get(), when, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    // ICU functions return at once when handed a failed status, so the overflow must be cleared.
    status = U_ZERO_ERROR;
    udat_format(format_.get(), when, text.data(), length + 1, nullptr, &status);
    if (U_FAILURE(status)) return {};
    text.resize(static_cast<std::size_t>(length));
    return Text::fromUtf16(text);
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    if (!format_ || text.empty()) return std::nullopt;
    std::u16string input = Text::toUtf16(text);
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    UDate parsed = udat_parse(format_.get(), input.data(), icuLength(input), &position, &status);
    // The parse may succeed and stop early; text left over after the date makes it invalid.
    if (U_FAILURE(status) || position != icuLength(input)) return std::nullopt;
    return Date{parsed / kUDateMillisPerSecond};
}

std::string DateFormatter::stringFromNow() const {
    return stringFromDate(Clock::current().wallNow());
}

void DateFormatter::setAMSymbol(std::string_view symbol) { setDayPeriodSymbol(kAMIndex, symbol); }

void DateFormatter::setPMSymbol(std::string_view symbol) { setDayPeriodSymbol(kPMIndex, symbol); }

void DateFormatter::setDayPeriodSymbol(int index, std::string_view symbol) {
    if (!format_) return;
    std::u16string text = Text::toUtf16(symbol);
    UErrorCode status = U_ZERO_ERROR;
    udat_setSymbols(format_.get(), UDAT_AM_PMS, index, text.data(), icuLength(text), &status);
}

}  // namespace velora::platform

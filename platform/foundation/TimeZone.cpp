/*
 * Asks ICU for the process's default zone and for a zone's offset at a date; only the identifier
 * is kept, and the ICU zone is built again for each offset.
 */
#include "platform/foundation/TimeZone.h"

#include <unicode/timezone.h>

#include <memory>

namespace velora::platform {

namespace {

constexpr int kOffsetMillisPerSecond = 1000;

}  // namespace

TimeZone TimeZone::systemTimeZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString identifier;
    zone->getID(identifier);
    std::string text;
    identifier.toUTF8String(text);
    return TimeZone(std::move(text));
}

int TimeZone::secondsFromGMT(Date date) const {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier_)));
    int32_t rawOffset = 0;
    int32_t summerOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds; false means the date is GMT, not local time.
    zone->getOffset(date.secondsSince1970 * kOffsetMillisPerSecond, false, rawOffset, summerOffset, status);
    if (U_FAILURE(status)) return 0;
    return (rawOffset + summerOffset) / kOffsetMillisPerSecond;
}

}  // namespace velora::platform

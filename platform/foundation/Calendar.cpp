/*
 * Answers each query with an ICU calendar of its own: openAt() sets it to the starting moment, the
 * helpers read fields or differences from it, and the smart pointer closes it. Since calls share
 * no ICU state, one Calendar can serve several threads. When ICU fails, results fall back to
 * zeros.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/ucal.h>

#include <memory>

#include "platform/foundation/Text.h"

namespace velora::platform {

namespace {

// ICU counts milliseconds since 1970, Date counts seconds.
constexpr double kMillisecondsPerSecond = 1000.0;

struct CalendarCloser {
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};
using IcuCalendar = std::unique_ptr<UCalendar, CalendarCloser>;

// A Gregorian calendar of the zone, set to `date`; null when ICU cannot make one.
IcuCalendar openAt(const TimeZone& zone, Date date) {
    std::u16string identifier = Text::toUtf16(zone.identifier());
    UErrorCode status = U_ZERO_ERROR;
    IcuCalendar calendar(ucal_open(identifier.data(), static_cast<int32_t>(identifier.size()), "en_US_POSIX",
                                   UCAL_GREGORIAN, &status));
    if (U_FAILURE(status)) return nullptr;
    ucal_setMillis(calendar.get(), date.secondsSince1970 * kMillisecondsPerSecond, &status);
    // The move is needed: a conditional expression does not move a local by itself, and this
    // pointer cannot be copied.
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

int field(UCalendar* calendar, UCalendarDateFields which) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t value = ucal_get(calendar, which, &status);
    return U_SUCCESS(status) ? value : 0;
}

int difference(UCalendar* calendar, Date to, UCalendarDateFields unit) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t value = ucal_getFieldDifference(calendar, to.secondsSince1970 * kMillisecondsPerSecond, unit, &status);
    return U_SUCCESS(status) ? value : 0;
}

}  // namespace

Calendar::Components Calendar::components(Date date) const {
    IcuCalendar calendar = openAt(zone_, date);
    if (!calendar) return {};
    UCalendar* c = calendar.get();
    // ICU numbers months from 0, so January comes as 0 and leaves as 1.
    return {field(c, UCAL_YEAR), field(c, UCAL_MONTH) + 1, field(c, UCAL_DATE),
            field(c, UCAL_HOUR_OF_DAY), field(c, UCAL_MINUTE), field(c, UCAL_SECOND)};
}

Calendar::MonthsAndDays Calendar::monthsAndDaysBetween(Date from, Date to) const {
    IcuCalendar calendar = openAt(zone_, from);
    if (!calendar) return {};
    // Each difference moves the calendar on by what it counted, so the days are what the months leave.
    int months = difference(calendar.get(), to, UCAL_MONTH);
    // Must follow the month count. From 10 January to 15 March, the first call gives 2 and moves
    // the calendar to 10 March, which leaves 5 days here.
    int days = difference(calendar.get(), to, UCAL_DATE);
    return {months, days};
}

}  // namespace velora::platform

#pragma once

#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Value.h"

namespace velora::platform {

// The Gregorian calendar in one time zone (the system's unless named),
// through ICU: the calendar fields of a moment and the difference of two
// moments in whole months and days. Immutable; thread-safe.
class Calendar {
public:
    struct Components {
        int year = 0;
        int month = 0;  // 1 to 12
        int day = 0;    // of the month, from 1
        int hour = 0;   // 0 to 23
        int minute = 0;
        int second = 0;
        bool operator==(const Components&) const = default;
    };
    struct MonthsAndDays {
        int months = 0;
        int days = 0;
        bool operator==(const MonthsAndDays&) const = default;
    };

    explicit Calendar(TimeZone zone = TimeZone::systemTimeZone()) : zone_(std::move(zone)) {}

    const TimeZone& timeZone() const { return zone_; }
    Components components(Date date) const;
    // The whole months from `from` to `to`, then the whole days of the rest;
    // both negative when `to` comes first. A month from 31 January ends on
    // the last day of February, so 31 January to 2 March 2013 is 1 month, 2 days.
    MonthsAndDays monthsAndDaysBetween(Date from, Date to) const;

private:
    TimeZone zone_;
};

}  // namespace velora::platform

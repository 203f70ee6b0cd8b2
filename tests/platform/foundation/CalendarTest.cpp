#include "platform/foundation/Calendar.h"

#include <gtest/gtest.h>

using namespace velora::platform;

// The suite runs with TZ=Asia/Shanghai (UTC+8, no summer time).
namespace {

constexpr double kDay = 86400;
constexpr double kMoment = 1362445621;  // 2013-03-05 09:07:01 in Shanghai

// Midnight GMT of a day of 2013 (day 1 is 1 January).
Date dayOf2013(int day) { return Date{1356998400 + (day - 1) * kDay}; }

}  // namespace

TEST(CalendarTest, ComponentsAreThoseOfTheCalendarsZone) {
    EXPECT_EQ(Calendar().components(Date{kMoment}), (Calendar::Components{2013, 3, 5, 9, 7, 1}));
    EXPECT_EQ(Calendar(TimeZone("GMT")).components(Date{kMoment}), (Calendar::Components{2013, 3, 5, 1, 7, 1}));
    EXPECT_EQ(Calendar(TimeZone("GMT")).components(Date{kMoment - 2 * 3600}),
              (Calendar::Components{2013, 3, 4, 23, 7, 1}));
}

TEST(CalendarTest, DifferenceInMonthsThenDays) {
    Calendar gmt(TimeZone("GMT"));
    struct Case {
        int fromDay;
        int toDay;
        Calendar::MonthsAndDays expected;
    };
    for (const Case& c : {Case{10, 25, {0, 15}},   // 10 to 25 January
                          Case{10, 44, {1, 3}},    // 10 January to 13 February
                          Case{10, 84, {2, 15}},   // 10 January to 25 March
                          Case{31, 61, {1, 2}},    // 31 January to 2 March: February ends on the 28th
                          Case{10, 10, {0, 0}},
                          Case{44, 10, {-1, -3}}}) {
        EXPECT_EQ(gmt.monthsAndDaysBetween(dayOf2013(c.fromDay), dayOf2013(c.toDay)), c.expected)
            << c.fromDay << " to " << c.toDay;
    }
    // A day less an hour is no whole day.
    EXPECT_EQ(gmt.monthsAndDaysBetween(dayOf2013(10), Date{dayOf2013(11).secondsSince1970 - 3600}),
              (Calendar::MonthsAndDays{0, 0}));
}

TEST(CalendarTest, ZoneOffsetsFollowSummerTime) {
    EXPECT_EQ(TimeZone::systemTimeZone().identifier(), "Asia/Shanghai");
    EXPECT_EQ(TimeZone::systemTimeZone().secondsFromGMT(Date{kMoment}), 8 * 3600);
    TimeZone newYork("America/New_York");
    EXPECT_EQ(newYork.secondsFromGMT(dayOf2013(10)), -5 * 3600);
    EXPECT_EQ(newYork.secondsFromGMT(dayOf2013(180)), -4 * 3600);
    EXPECT_EQ(TimeZone("GMT").secondsFromGMT(Date{kMoment}), 0);
}

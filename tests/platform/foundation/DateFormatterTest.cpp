/*
 * Checks DateFormatter in both directions, from a moment to text and back, with fixed patterns,
 * replaced day period symbols and the dates of HTTP headers. Moments are seconds since 1970, and
 * the expected local texts hold only in the UTC+8 zone. Some tests change the shared Device locale
 * or the shared clock, and each of them undoes that at its end.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ManualClock.h"

using namespace velora::platform;

// The suite runs with TZ=Asia/Shanghai (UTC+8, no summer time).
namespace {

constexpr double kLogMoment = 1362445621.004;  // 2013-03-05 09:07:01.004 local
constexpr double kRfcExample = 784111777;      // Sun, 06 Nov 1994 08:49:37 GMT

}  // namespace

TEST(DateFormatterTest, FormatsLocalTimeWithFixedPatterns) {
    struct Case {
        const char* pattern;
        double seconds;
        const char* text;
    };
    // Second 0 reads 08:00 because of the zone. Twelve hours after 09:07 is 21:07, which hh shows
    // as 09 and only the a field tells apart.
    for (const Case& c : {Case{"yyyy-MM-dd HH:mm:ss:SSS", kLogMoment, "2013-03-05 09:07:01:004"},
                          Case{"yyyy/MM/dd HH:mm:ss:SSS", 0, "1970/01/01 08:00:00:000"},
                          Case{"yyyyMMddHHmmss", kLogMoment, "20130305090701"},
                          Case{"MM/dd/yyyy hh:mm:a", kLogMoment + 12 * 3600, "03/05/2013 09:07:PM"}}) {
        EXPECT_EQ(DateFormatter(c.pattern).stringFromDate(Date{c.seconds}), c.text) << c.pattern;
    }
    // A single M or d is not padded, so March 5 gives 3 and 5, while the Chinese characters are
    // copied as they stand.
    EXPECT_EQ(DateFormatter("M月d日  HH:mm", "zh_CN").stringFromDate(Date{kLogMoment}), "3月5日  09:07");
}

TEST(DateFormatterTest, WeekBasedYearDiffersAtTheTurnOfTheYear) {
    Date lastSunday{1356840000};  // 2012-12-30 12:00 local, in the first week of 2013
    // YYYY is the year the week belongs to, while MM and dd remain those of the calendar. The text
    // therefore names a day a whole year later.
    EXPECT_EQ(DateFormatter("YYYY-MM-dd HH:mm:ss").stringFromDate(lastSunday), "2013-12-30 12:00:00");
    EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(lastSunday), "2012-12-30 12:00:00");
}

TEST(DateFormatterTest, DayPeriodSymbolsCanBeReplaced) {
    DateFormatter formatter("MM/dd/yyyy hh:mm:a");
    formatter.setAMSymbol("上午");
    formatter.setPMSymbol("下午");
    EXPECT_EQ(formatter.stringFromDate(Date{kLogMoment}), "03/05/2013 09:07:上午");
    EXPECT_EQ(formatter.stringFromDate(Date{kLogMoment + 12 * 3600}), "03/05/2013 09:07:下午");
    // The pattern has no seconds, so reading the text back loses 1.004 of the moment's
    // 09:07:01.004.
    EXPECT_EQ(formatter.dateFromString("03/05/2013 09:07:下午"), Date{kLogMoment - 1.004 + 12 * 3600});
    // Once replaced, the former symbol is no longer read.
    EXPECT_EQ(formatter.dateFromString("03/05/2013 09:07:PM"), std::nullopt);
}

TEST(DateFormatterTest, ReadsOnlyTextThatMatchesThePatternWhole) {
    DateFormatter formatter("yyyyMMddHHmmss");
    EXPECT_EQ(formatter.dateFromString("20130305090701"), Date{1362445621});
    // In turn: nothing at all, one digit short, one character too many, separators the pattern
    // lacks, and a month 13.
    for (const char* text : {"", "2013030509070", "20130305090701x", "2013-03-05 09:07:01", "20131305090701"}) {
        EXPECT_EQ(formatter.dateFromString(text), std::nullopt) << text;
    }
}

TEST(DateFormatterTest, Rfc1123DatesAreGmtInThePosixLocale) {
    // A formatter that followed the device would now write Chinese names for the day and the
    // month.
    Device::current().setLocaleIdentifier("zh_CN");
    EXPECT_EQ(DateFormatter::rfc1123().stringFromDate(Date{kRfcExample}), "Sun, 06 Nov 1994 08:49:37 GMT");
    Device::current().restoreDefaults();
}

TEST(DateFormatterTest, ReadsHttpDatesWithOrWithoutWeekdayAndSeconds) {
    Device::current().setLocaleIdentifier("zh_CN");
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // Without seconds the time counts as 08:49:00, 37 less than the example. 09:49:37 at +0100 is
    // the same moment as 08:49:37 GMT.
    for (const Case& c : {Case{"Sun, 06 Nov 1994 08:49:37 GMT", kRfcExample},
                          Case{"06 Nov 1994 08:49:37 GMT", kRfcExample},
                          Case{"Sun, 06 Nov 1994 08:49 GMT", kRfcExample - 37},
                          Case{"Sun, 06 Nov 1994 09:49:37 +0100", kRfcExample},
                          Case{"yesterday", std::nullopt}}) {
        auto date = DateFormatter::dateFromRFC1123String(c.text);
        EXPECT_EQ(date.has_value(), c.seconds.has_value()) << c.text;
        // The check above does not stop the test, so both values must be there before they are
        // read.
        if (date && c.seconds) {
            EXPECT_EQ(date->secondsSince1970, *c.seconds) << c.text;
        }
    }
    Device::current().restoreDefaults();
}

TEST(DateFormatterTest, NowComesFromTheInstalledClock) {
    ManualClock::install(Date{kLogMoment});
    EXPECT_EQ(DateFormatter("yyyyMMddHHmmss").stringFromNow(), "20130305090701");
    // The clock is shared by the process, so the fixed moment must not outlive the test.
    Clock::install(nullptr);
}

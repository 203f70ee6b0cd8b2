/*
 * Decides whether a given moment lies in the weekday, date or time range that a script describes.
 * Each helper first lets timeIn take off a trailing "GMT" and pick the time scale, then turns the
 * remaining arguments into integers and compares them with the same figures taken from the moment.
 * Dates become one weighted key and times become seconds of the day, so ranges of different
 * precision share one comparison. Arguments that cannot be read end the helper with false.
 */
#include "platform/net/PacTimeFunctions.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/foundation/Text.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr const char* kUniversalTimeArgument = "GMT";
// The index of a name equals tm_wday, which counts from Sunday as 0, so the order matters.
constexpr std::array<std::string_view, 7> kWeekdays = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
// The index equals tm_mon, which counts from January as 0.
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr int kLastDay = 31;
constexpr int kFirstYear = 1000;
constexpr int kLastYear = 9999;
// Keeps secondOfDay within int: 100000 hours are 360,000,000 seconds, and as many minutes and
// seconds add just 6,100,000.
constexpr double kLargestWholeNumber = 100000;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr std::array<int, 3> kUnitSeconds = {kSecondsPerHour, kSecondsPerMinute, 1};
constexpr int kTmYearBase = 1900;

// The order matters: isDateShape takes the enumerators as consecutive numbers, from the smallest
// unit to the largest.
enum class DateField { Day, Month, Year };

template <std::size_t N>
std::optional<int> indexOfName(const PacTimeFunctions::Argument& argument, const std::array<std::string_view, N>& names) {
    const auto* text = std::get_if<std::string>(&argument);
    if (!text) return std::nullopt;
    std::string upper = Text::uppercase(*text);
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == upper) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<int> wholeNumber(const PacTimeFunctions::Argument& argument) {
    const auto* number = std::get_if<double>(&argument);
    // NaN fails the floor comparison because it is unequal to itself, and infinity fails the size
    // limit, so the cast below sees just values that fit an int.
    if (!number || std::floor(*number) != *number || std::fabs(*number) > kLargestWholeNumber) return std::nullopt;
    return static_cast<int>(*number);
}

struct DateValue {
    DateField field;
    int value;
};

// Tells the field from the value itself: a month by its name, 1 to 31 as a day, 1000 to 9999 as a
// year. A number between these, such as 32 or 500, belongs to no field and is refused.
std::optional<DateValue> dateValue(const PacTimeFunctions::Argument& argument) {
    if (auto month = indexOfName(argument, kMonths)) return DateValue{DateField::Month, *month};
    auto number = wholeNumber(argument);
    if (!number) return std::nullopt;
    if (*number >= 1 && *number <= kLastDay) return DateValue{DateField::Day, *number};
    if (*number >= kFirstYear && *number <= kLastYear) return DateValue{DateField::Year, *number};
    return std::nullopt;
}

int fieldValueOf(DateField field, const std::tm& today) {
    switch (field) {
    case DateField::Day:
        return today.tm_mday;
    case DateField::Month:
        return today.tm_mon;
    case DateField::Year:
        return today.tm_year + kTmYearBase;
    }
    return 0;
}

// Orders dates by year, then month, then day; absent fields count as 0.
int fieldWeight(DateField field) {
    switch (field) {
    case DateField::Day:
        return 1;
    case DateField::Month:
        return 100;
    case DateField::Year:
        return 10000;
    }
    return 0;
}

// Accepts fields that follow each other without a gap: day and month, month and year, or all
// three. Day and year without a month is refused, and so is month before day.
bool isDateShape(const std::vector<DateValue>& values) {
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (static_cast<int>(values[i].field) != static_cast<int>(values[i - 1].field) + 1) return false;
    }
    return true;
}

bool sameFields(const std::vector<DateValue>& first, const std::vector<DateValue>& second) {
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Reads second at first's indexes, so second must not be the shorter; dateRange passes two
        // halves of equal length.
        if (first[i].field != second[i].field) return false;
    }
    return first.size() == second.size();
}

// Packs the fields into one number that sorts as the dates do. 25 December 2024 becomes 2024 *
// 10000 + 11 * 100 + 25 = 20241125, with December as 11.
int dateKey(const std::vector<DateValue>& values) {
    int key = 0;
    for (const DateValue& value : values) key += value.value * fieldWeight(value.field);
    return key;
}

// Hours, then minutes and seconds when given.
int secondOfDay(const std::vector<int>& parts) {
    int seconds = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) seconds += parts[i] * kUnitSeconds[i];
    return seconds;
}

// Removes the "GMT" it finds from the caller's arguments, so it has to run before they are counted
// or read. The result refers into `now` and lives as long as that does.
const std::tm& timeIn(PacTimeFunctions::Arguments& arguments, const PacTimeFunctions::Moment& now) {
    if (!arguments.empty()) {
        const auto* last = std::get_if<std::string>(&arguments.back());
        if (last && Text::uppercase(*last) == kUniversalTimeArgument) {
            arguments.pop_back();
            return now.universal;
        }
    }
    return now.local;
}

bool withinWrapping(int value, int first, int last) {
    // A first value above the last means the range runs over the end of the cycle. FRI to MON is 5
    // to 1: Saturday (6) passes as 6 >= 5, Wednesday (3) fails both tests.
    return first <= last ? first <= value && value <= last : value >= first || value <= last;
}

}  // namespace

PacTimeFunctions::Moment PacTimeFunctions::Moment::at(Date date) {
    Moment moment;
    // Rounds down rather than towards zero, so half a second before 1970 belongs to second -1.
    auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    localtime_r(&seconds, &moment.local);
    gmtime_r(&seconds, &moment.universal);
    return moment;
}

bool PacTimeFunctions::weekdayRange(Arguments arguments, const Moment& now) {
    const std::tm& today = timeIn(arguments, now);
    if (arguments.empty() || arguments.size() > 2) return false;
    // With one argument, front and back are the same element, and the range is that single day.
    auto first = indexOfName(arguments.front(), kWeekdays);
    auto last = indexOfName(arguments.back(), kWeekdays);
    return first && last && withinWrapping(today.tm_wday, *first, *last);
}

bool PacTimeFunctions::dateRange(Arguments arguments, const Moment& now) {
    const std::tm& today = timeIn(arguments, now);
    std::size_t count = arguments.size();
    if (count == 0 || count > 6 || (count > 1 && count % 2 != 0)) return false;
    std::vector<DateValue> values;
    for (const Argument& argument : arguments) {
        auto value = dateValue(argument);
        if (!value) return false;
        values.push_back(*value);
    }
    // A single value serves as both ends; otherwise the first half of the values is the start and
    // the second half the end.
    std::size_t half = count == 1 ? 1 : count / 2;
    std::vector<DateValue> first(values.begin(), values.begin() + half);
    std::vector<DateValue> last(values.end() - half, values.end());
    if (!isDateShape(first) || !sameFields(first, last)) return false;
    int todayKey = 0;
    // Today's key holds just the fields the script gave, so a range of days ignores the month and
    // the year.
    for (const DateValue& value : first) todayKey += fieldValueOf(value.field, today) * fieldWeight(value.field);
    bool hasYear = first.back().field == DateField::Year;
    int firstKey = dateKey(first), lastKey = dateKey(last);
    // Years do not come round again, so a range with a year must run forwards. Without one, "DEC"
    // to "FEB" gives keys 1100 and 100, and January, key 0, passes by wrapping.
    return hasYear ? firstKey <= todayKey && todayKey <= lastKey : withinWrapping(todayKey, firstKey, lastKey);
}

bool PacTimeFunctions::timeRange(Arguments arguments, const Moment& now) {
    const std::tm& today = timeIn(arguments, now);
    std::vector<int> numbers;
    for (const Argument& argument : arguments) {
        auto number = wholeNumber(argument);
        if (!number) return false;
        numbers.push_back(*number);
    }
    if (numbers.size() == 1) numbers.push_back(numbers.front());
    // Also keeps each half to at most three parts, the number of entries in kUnitSeconds.
    if (numbers.size() != 2 && numbers.size() != 4 && numbers.size() != 6) return false;
    std::size_t half = numbers.size() / 2;
    int start = secondOfDay({numbers.begin(), numbers.begin() + half});
    int end = secondOfDay({numbers.begin() + half, numbers.end()});
    // Equal ends cover one unit of the finest part given. timeRange(9) becomes 9 and 9, both
    // 32400, and the end moves by 3600 to 36000, which is 10:00.
    if (start == end) end += kUnitSeconds[half - 1];
    int current = today.tm_hour * kSecondsPerHour + today.tm_min * kSecondsPerMinute + today.tm_sec;
    // A start after the end runs over midnight: 22 to 6 is 79200 to 21600, and 23:00, second
    // 82800, passes the first test.
    return start <= end ? start <= current && current < end : current >= start || current < end;
}

}  // namespace velora::platform::net

#pragma once
#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The calendar helpers that proxy auto-configuration scripts call, each with
// the script's arguments (numbers and texts) and a trailing "GMT" choosing
// universal time over local time. Ranges include both ends, except that
// timeRange ends before its second time (timeRange(9, 17) is 09:00 to 16:59:59;
// equal ends cover the one hour, minute or second). Day, month and weekday
// ranges may wrap ("DEC" to "FEB"). Malformed arguments answer false.
// Thread-safe.
class PacTimeFunctions {
public:
    using Argument = std::variant<double, std::string>;
    using Arguments = std::vector<Argument>;

    // The moment the helpers are asked about, in both time scales, worked out
    // once before a script runs.
    struct Moment {
        std::tm local{};
        std::tm universal{};
        static Moment at(Date date);
    };

    // (day1 [, day2]): "SUN" to "SAT".
    static bool weekdayRange(Arguments arguments, const Moment& now);
    // (d), (d1, d2), (m), (m1, m2), (y), (y1, y2), (d1, m1, d2, m2),
    // (m1, y1, m2, y2), (d1, m1, y1, d2, m2, y2): days 1 to 31, months
    // "JAN" to "DEC", four-digit years.
    static bool dateRange(Arguments arguments, const Moment& now);
    // (h), (h1, h2), (h1, m1, h2, m2), (h1, m1, s1, h2, m2, s2).
    static bool timeRange(Arguments arguments, const Moment& now);
};

}  // namespace velora::platform::net

#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace velora::platform {

// Formats and reads dates with the platform's fixed date patterns
// ("yyyy-MM-dd HH:mm:ss:SSS"; "YYYY" is the week-based year) through ICU.
// The time zone is the process's local one unless named ("GMT"); the locale is
// the device's (Device) unless named. Reading is strict: the whole text must
// match the pattern; empty text is no date. One formatter serves one thread at
// a time.
class DateFormatter {
public:
    static constexpr const char* kPosixLocale = "en_US_POSIX";
    static constexpr const char* kGmt = "GMT";
    // The HTTP date, written in GMT with the POSIX locale.
    static constexpr const char* kRfc1123Pattern = "EEE, dd MMM yyyy HH:mm:ss 'GMT'";

    explicit DateFormatter(std::string_view pattern, std::string_view localeIdentifier = {},
                           std::string_view timeZone = {});
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    static DateFormatter rfc1123();
    // How many formatters the process has opened: opening one is costly, and
    // a loop that opens one per item shows here.
    static std::size_t openedCount();
    // An HTTP date as servers send it: the weekday and the seconds may be
    // missing ("06 Nov 1994 08:49 GMT"); the zone is read, not assumed.
    static std::optional<Date> dateFromRFC1123String(std::string_view text);

    std::string stringFromDate(Date date) const;
    std::optional<Date> dateFromString(std::string_view text) const;
    // The current wall-clock time (Clock) in this formatter's pattern.
    std::string stringFromNow() const;

    // The texts of the "a" field, for writing and reading ("上午", "下午").
    void setAMSymbol(std::string_view symbol);
    void setPMSymbol(std::string_view symbol);

private:
    // ICU's UDateFormat* (an opaque void**); null only when ICU could not open one.
    struct Closer {
        void operator()(void** format) const;
    };
    std::unique_ptr<void*, Closer> format_;

    void setDayPeriodSymbol(int index, std::string_view symbol);
};

}  // namespace velora::platform

#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace velora::platform {

// A time zone by its identifier ("Asia/Shanghai", "GMT"), with ICU's rules
// for its offsets. The system zone is the process's (TZ), read once by ICU.
// Immutable; thread-safe.
class TimeZone {
public:
    static TimeZone systemTimeZone();
    // An unknown identifier stands for GMT, as ICU takes it.
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string& identifier() const { return identifier_; }
    // The zone's offset from GMT at `date`, summer time included.
    int secondsFromGMT(Date date) const;

private:
    std::string identifier_;
};

}  // namespace velora::platform

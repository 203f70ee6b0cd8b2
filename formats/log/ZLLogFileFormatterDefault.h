#pragma once

#include <optional>

#include "formats/log/ZLLogFormatter.h"
#include "platform/foundation/DateFormatter.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// The line of a log file: the message time, two blanks, the message text.
// Used from one logger's queue at a time. Its date formatter opens with the
// first line, on that queue: opening one is costly, and a logger is made on
// the sign-in's path.
class ZLLogFileFormatterDefault : public ZLLogFormatter {
public:
    static constexpr const char* kDatePattern = "yyyy/MM/dd HH:mm:ss:SSS";
    static constexpr const char* kLineFormat = "%@  %@";

    ZLLogText formatLogMessage(const ZLLogMessage& message) override;

private:
    std::optional<DateFormatter> dateFormatter;
};

}  // namespace velora::formats::log

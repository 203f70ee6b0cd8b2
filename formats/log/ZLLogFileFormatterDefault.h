#pragma once

#include "formats/log/ZLLogFormatter.h"
#include "platform/foundation/DateFormatter.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// The line of a log file: the message time, two blanks, the message text.
// Used from one logger's queue at a time.
class ZLLogFileFormatterDefault : public ZLLogFormatter {
public:
    static constexpr const char* kDatePattern = "yyyy/MM/dd HH:mm:ss:SSS";
    static constexpr const char* kLineFormat = "%@  %@";

    ZLLogFileFormatterDefault() : dateFormatter(kDatePattern) {}

    ZLLogText formatLogMessage(const ZLLogMessage& message) override;

private:
    DateFormatter dateFormatter;
};

}  // namespace velora::formats::log

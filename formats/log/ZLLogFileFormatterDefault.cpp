#include "formats/log/ZLLogFileFormatterDefault.h"

#include "platform/foundation/Format.h"

ZLLogText ZLLogFileFormatterDefault::formatLogMessage(const ZLLogMessage& message) {
    return std::make_shared<const std::string>(
        format(kLineFormat, dateFormatter.stringFromDate(message.timestamp), *message.logMsg));
}

/*
 * Builds a log file's line from the message's time and text, creating the date formatter once; the
 * text is dereferenced and must not be null.
 */
#include "formats/log/ZLLogFileFormatterDefault.h"

#include "platform/foundation/Format.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

ZLLogText ZLLogFileFormatterDefault::formatLogMessage(const ZLLogMessage& message) {
    if (!dateFormatter) dateFormatter.emplace(kDatePattern);
    return std::make_shared<const std::string>(
        format(kLineFormat, dateFormatter->stringFromDate(message.timestamp), *message.logMsg));
}

}  // namespace velora::formats::log

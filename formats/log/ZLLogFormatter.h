#pragma once

#include "formats/log/ZLLogMessage.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// Turns a message into the text one logger writes.
class ZLLogFormatter {
public:
    virtual ~ZLLogFormatter() = default;
    // The text to write: the message's own logMsg object when unchanged, a new
    // text otherwise, or null to skip the message for this logger.
    virtual ZLLogText formatLogMessage(const ZLLogMessage& message) = 0;
};
using ZLLogFormatterRef = std::shared_ptr<ZLLogFormatter>;

}  // namespace velora::formats::log

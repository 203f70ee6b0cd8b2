#pragma once

#include <memory>
#include <string>

#include "formats/log/ZLLogFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// A destination of log messages, attached to ZLLog. The core calls
// logMessage(), didAddLogger(), willRemoveLogger() and flush() only on the
// logger's queue, one call at a time.
class ZLLogger {
public:
    virtual ~ZLLogger() = default;

    virtual void logMessage(const ZLLogMessage& message) = 0;
    virtual ZLLogFormatterRef logFormatter() = 0;
    virtual void setLogFormatter(ZLLogFormatterRef formatter) = 0;

    // Optional: the empty defaults do nothing.
    virtual void didAddLogger() {}
    virtual void willRemoveLogger() {}
    virtual void flush() {}
    // Null: the core makes a serial queue for this logger.
    virtual DispatchQueueRef loggerQueue() { return nullptr; }
    // Empty: no name; the core's queue for the logger is then unlabelled.
    virtual std::string loggerName() const { return {}; }
};
using ZLLoggerRef = std::shared_ptr<ZLLogger>;

}  // namespace velora::formats::log

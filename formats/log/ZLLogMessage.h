#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// The text of a message. Formatters hand back the message's own text object
// to say "unchanged", so identity of the pointer matters, not only its content.
using ZLLogText = std::shared_ptr<const std::string>;

// One log statement, stamped with the time, thread and queue of its caller.
// Loggers read the fields directly; a message is not changed once queued, so
// several loggers may read it at once.
class ZLLogMessage {
public:
    ZLLogMessage(std::string logMsg, int level, int flag, int context, const char* file, const char* function,
                 int line);

    std::int32_t logLevel;
    std::int32_t logFlag;
    std::int32_t logContext;
    ZLLogText logMsg;
    Date timestamp;
    // Borrowed: callers pass string literals.
    const char* file;
    const char* function;
    std::int32_t lineNumber;
    std::uint32_t machThreadID;
    // Empty when the caller ran on no queue or on one without a label.
    std::optional<std::string> queueLabel;

    // machThreadID in lower-case hexadecimal.
    std::string threadID() const;
    // The source file's name without folder and extension; empty without a file.
    std::optional<std::string> fileName() const;
    std::optional<std::string> methodName() const;
};
using ZLLogMessageRef = std::shared_ptr<const ZLLogMessage>;

}  // namespace velora::formats::log

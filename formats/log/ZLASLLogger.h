#pragma once

#include <memory>

#include "formats/log/ZLAbstractLogger.h"
#include "platform/foundation/SystemLog.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// Hands each message to the platform's system log, at a level read from the
// message's level field (the caller's mask): 1 critical, 2 error, 3 warning,
// anything else notice. One shared instance, whose connection stays open for
// the process.
class ZLASLLogger : public ZLAbstractLogger {
public:
    static constexpr const char* kLoggerName = "zlog.aslLogger";
    static constexpr const char* kFacility = "com.apple.console";

    static std::shared_ptr<ZLASLLogger> sharedInstance();
    static int systemLogLevel(int logLevel);

    void logMessage(const ZLLogMessage& message) override;

private:
    ZLASLLogger();

    const SystemLog client;
};

}  // namespace velora::formats::log

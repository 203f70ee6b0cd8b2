/*
 * Turns each message into text with textFor() and sends it to the system log at a mapped level,
 * dropping messages whose text is null.
 */
#include "formats/log/ZLASLLogger.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

std::shared_ptr<ZLASLLogger> ZLASLLogger::sharedInstance() {
    // The shared_ptr itself is never freed, so the logger still exists while other static objects
    // are destroyed at exit.
    static const auto* instance = new std::shared_ptr<ZLASLLogger>(new ZLASLLogger);
    return *instance;
}

ZLASLLogger::ZLASLLogger() : ZLAbstractLogger(kLoggerName), client(kFacility) {}

int ZLASLLogger::systemLogLevel(int logLevel) {
    switch (logLevel) {
        case 1: return SystemLog::kLevelCritical;
        case 2: return SystemLog::kLevelError;
        case 3: return SystemLog::kLevelWarning;
        default: return SystemLog::kLevelNotice;
    }
}

void ZLASLLogger::logMessage(const ZLLogMessage& message) {
    ZLLogText text = textFor(message);
    if (!text) return;
    client.log(systemLogLevel(message.logLevel), *text);
}

}  // namespace velora::formats::log

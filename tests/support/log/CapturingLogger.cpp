/*
 * Adds itself to the logging framework and collects message texts until detached. One mutex guards
 * the list, so messages may arrive on one thread while a test reads on another.
 */
#include "support/log/CapturingLogger.h"

#include "formats/log/ZLLog.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

std::shared_ptr<CapturingLogger> CapturingLogger::attach() {
    auto logger = std::make_shared<CapturingLogger>();
    ZLLog::addLogger(logger);
    return logger;
}

void CapturingLogger::detach() {
    ZLLog::removeLogger(shared_from_this());
}

std::vector<std::string> CapturingLogger::messages() const {
    // The copy is made under the lock, so the caller's list does not change as logging goes on.
    std::lock_guard lock(mutex_);
    return messages_;
}

void CapturingLogger::logMessage(const ZLLogMessage& message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(*message.logMsg);
}

}  // namespace velora::testsupport

/*
 * Gives loggers a serial queue and a replaceable formatter, which a mutex guards and which callers
 * outside the logger's queue reach through the logging queue.
 */
#include "formats/log/ZLAbstractLogger.h"

#include "formats/log/ZLLog.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// The queue label comes from the member, because the parameter has been moved from by then;
// loggerName_ must stay declared before loggerQueue_.
ZLAbstractLogger::ZLAbstractLogger(std::string loggerName, ZLLogFormatterRef formatter)
    : loggerName_(std::move(loggerName)),
      loggerQueue_(DispatchQueue::makeSerial(loggerName_)),
      formatter_(std::move(formatter)) {}

ZLLogFormatterRef ZLAbstractLogger::currentFormatter() const {
    std::lock_guard lock(formatterMutex_);
    return formatter_;
}

ZLLogText ZLAbstractLogger::textFor(const ZLLogMessage& message) const {
    ZLLogFormatterRef formatter = currentFormatter();
    return formatter ? formatter->formatLogMessage(message) : message.logMsg;
}

void ZLAbstractLogger::storeFormatter(ZLLogFormatterRef formatter) {
    std::lock_guard lock(formatterMutex_);
    formatter_ = std::move(formatter);
}

ZLLogFormatterRef ZLAbstractLogger::logFormatter() {
    // Waiting for the logging queue from here could deadlock, since that queue waits for this
    // logger's queue during a delivery.
    if (isOnLoggerQueue()) return currentFormatter();
    ZLLogFormatterRef formatter;
    ZLLog::loggingQueue()->sync([&] { formatter = currentFormatter(); }, DispatchQueue::WhenCurrent::RunInline);
    return formatter;
}

void ZLAbstractLogger::setLogFormatter(ZLLogFormatterRef formatter) {
    if (isOnLoggerQueue()) {
        storeFormatter(std::move(formatter));
        return;
    }
    ZLLog::loggingQueue()->async([self = shared_from_this(), formatter = std::move(formatter)]() mutable {
        self->storeFormatter(std::move(formatter));
    });
}

}  // namespace velora::formats::log

#pragma once

#include <mutex>

#include "formats/log/ZLLogger.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// Base of the system's loggers: a serial queue of the logger's own, labelled
// with its name, and a formatter slot. The formatter is read and set at once
// on the logger's queue; from anywhere else the change goes through ZLLog's
// logging queue, so it never overlaps a delivery and a read after a set from
// one thread sees the new formatter. Loggers live in a std::shared_ptr.
class ZLAbstractLogger : public ZLLogger, public std::enable_shared_from_this<ZLAbstractLogger> {
public:
    void logMessage(const ZLLogMessage&) override {}
    ZLLogFormatterRef logFormatter() override;
    void setLogFormatter(ZLLogFormatterRef formatter) override;
    DispatchQueueRef loggerQueue() override { return loggerQueue_; }
    std::string loggerName() const override { return loggerName_; }

protected:
    explicit ZLAbstractLogger(std::string loggerName, ZLLogFormatterRef formatter = nullptr);

    bool isOnLoggerQueue() const { return loggerQueue_->isCurrent(); }
    // What to write for a message, for logMessage(): the formatter's text, or
    // the message's own text without a formatter; null to skip it.
    ZLLogText textFor(const ZLLogMessage& message) const;

private:
    const std::string loggerName_;
    const DispatchQueueRef loggerQueue_;
    mutable std::mutex formatterMutex_;
    ZLLogFormatterRef formatter_;

    ZLLogFormatterRef currentFormatter() const;
    void storeFormatter(ZLLogFormatterRef formatter);
};

}  // namespace velora::formats::log

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "formats/log/ZLAbstractLogger.h"
#include "platform/foundation/DateFormatter.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// Writes each message as one line to the standard error stream, and only
// when that stream is a terminal at creation. Unformatted messages get the
// prefix "date process[pid:thread] "; a formatter's own text is written as
// it is. Control characters other than line feeds and tabs are written
// escaped, since messages carry text from outside. Each line is one gathered
// write. One shared instance.
class ZLTTYLogger : public ZLAbstractLogger {
public:
    static constexpr const char* kLoggerName = "zlog.ttyLogger";
    static constexpr const char* kDatePattern = "yyyy-MM-dd HH:mm:ss:SSS";

    static std::shared_ptr<ZLTTYLogger> sharedInstance();

    void logMessage(const ZLLogMessage& message) override;

protected:
    // The process's name and id are read now, as is whether `descriptor` is a
    // terminal; the shared instance writes to descriptor 2.
    explicit ZLTTYLogger(int descriptor);

private:
    const int descriptor_;
    const bool isaTTY;
    std::optional<DateFormatter> dateFormatter;
    const std::string app;
    const std::string pid;

    void writeFormatted(const std::string& text) const;
    void writeWithPrefix(const ZLLogMessage& message, const std::string& text) const;
};

}  // namespace velora::formats::log

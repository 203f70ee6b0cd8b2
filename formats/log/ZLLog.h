#pragma once

#include <string>
#include <vector>

#include "formats/log/ZLLogMessage.h"
#include "formats/log/ZLLogger.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// The flags of the client library's level mask; each log statement names one.
enum ZLLogFlag : int {
    ZLLogFlagError = 1,
    ZLLogFlagWarning = 2,
    ZLLogFlagInfo = 4,
    ZLLogFlagVerbose = 8,
};

// The hub of leveled logging: stamps each message and delivers it to every
// attached logger, each on its own serial queue. One serial logging queue
// ("cocoa.zlog") orders every message and every change of the logger list,
// so all loggers see messages in the same order, and a logger never handles
// two messages at once: the next message waits until every logger is done.
// At most 1000 messages are queued or under delivery; the next caller waits.
// The core never filters: callers test their mask first (ZLLOG_IF).
//
// Callers log from any thread. A log call made on the logging queue itself
// (inside a logger-list change or a formatter change) is queued behind the
// running block without waiting, since waiting there would wait for itself.
class ZLLog {
public:
    static constexpr const char* kLoggingQueueLabel = "cocoa.zlog";
    static constexpr long kQueueBound = 1000;

    // Formats with the platform's format strings and queues the message;
    // synchronous calls return once every logger has handled it. A null
    // format does nothing.
    template <class... Args>
    static void log(bool asynchronous, int level, int flag, int context, const char* file, const char* function,
                    int line, const char* fmt, const Args&... args) {
        if (!fmt) return;
        queueLogMessage(std::make_shared<const ZLLogMessage>(format(fmt, args...), level, flag, context, file,
                                                             function, line),
                        asynchronous);
    }
    static void queueLogMessage(ZLLogMessageRef message, bool asynchronously);

    // List changes are queued and return at once; null loggers are ignored.
    static void addLogger(ZLLoggerRef logger);
    static void removeLogger(ZLLoggerRef logger);
    static void removeAllLoggers();
    // Returns once every message queued before has been delivered and every
    // logger has flushed.
    static void flushLog();
    static DispatchQueueRef loggingQueue();

    // Classes that keep a level of their own. No class of the system does, so
    // the registry is empty: levels read -1 and setting one changes nothing.
    static std::vector<std::string> registeredClassNames();
    static int logLevelForClassWithName(const std::string& name);
    static void setLogLevelForClassWithName(int level, const std::string& name);

private:
    struct State;
    static State& state();

    // These run only on the logging queue.
    static void lt_addLogger(const ZLLoggerRef& logger);
    static void lt_removeLogger(const ZLLoggerRef& logger);
    static void lt_removeAllLoggers();
    static void lt_log(const ZLLogMessage& message);
    static void lt_flush();
    static void deliver(const ZLLogMessage& message);
};

// A client-library log statement: logs synchronously, with the mask as level
// and context 0, only when `mask` has `flag`.
#define ZLLOG_IF(mask, flag, ...)                                                          \
    do {                                                                                   \
        const int zlMask_ = (mask);                                                        \
        if (zlMask_ & (flag)) {                                                            \
            ::velora::formats::log::ZLLog::log(false, zlMask_, (flag), 0, __FILE__, __func__, __LINE__, __VA_ARGS__); \
        }                                                                                  \
    } while (0)

}  // namespace velora::formats::log

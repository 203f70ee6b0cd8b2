/*
 * Holds the log mask and sends the client library's lines to ZLLog, the console log or standard
 * error. write does not test the mask itself, so callers ask isOn first, as ZZLOG does. Traces
 * skip the mask and carry their own context, by which the filter on the console and system loggers
 * leaves them out.
 */
#include "CloudClient/int/framework/ClientLog.h"

#include <iostream>
#include <mutex>

#include "formats/log/ZLASLLogger.h"
#include "formats/log/ZLFileLogger.h"
#include "formats/log/ZLLog.h"
#include "formats/log/ZLTTYLogger.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/PrintableText.h"
#include "CloudClient/int/framework/TransferTraceFilter.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

void addWithoutTraces(const ZLLoggerRef& logger) {
    // Set before the logger is added, so that no trace can reach it unfiltered in between.
    logger->setLogFormatter(std::make_shared<TransferTraceFilter>());
    ZLLog::addLogger(logger);
}

}  // namespace

std::atomic<int> ClientLog::level_{0};

int ClientLog::level() {
    return level_.load();
}

void ClientLog::setLevel(int mask) {
    level_.store(mask);
}

bool ClientLog::isOn(int flag) {
    // One common bit is enough: mask 3 lets kError and kWarning through but not kInfo (4).
    return (level_.load() & flag) != 0;
}

void ClientLog::write(int flag, const char* file, const char* function, int line, const std::string& message) {
    ZLLog::queueLogMessage(std::make_shared<const ZLLogMessage>(message, level_.load(), flag, 0, file, function, line),
                           false);
}

// Synchronous like the leveled lines, so that a trace and the log line of
// what follows it keep their order.
void ClientLog::trace(const std::string& text) {
    ConsoleLog::debug(text);
    ZLLog::queueLogMessage(
        std::make_shared<const ZLLogMessage>(text, level_.load(), kVerbose, kTraceContext, __FILE__, __func__, __LINE__),
        false);
}

void ClientLog::console(const std::string& text) {
    // Created on the first call, so it exists even when another static's initializer writes here.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cerr << PrintableText::escapedKeepingLayout(text) + '\n';  // one write: the stream is unbuffered
}

void zzLogInit(bool console, bool systemLog, bool file) {
    // Cleared first, so that a repeated call does not add the shared loggers twice.
    ZLLog::removeAllLoggers();
    if (console) addWithoutTraces(ZLTTYLogger::sharedInstance());
    if (systemLog) addWithoutTraces(ZLASLLogger::sharedInstance());
    if (file) ZLLog::addLogger(std::make_shared<ZLFileLogger>());
}

void zzSetLogLevel(int mask) {
    ClientLog::setLevel(mask);
}

}  // namespace velora::cloud

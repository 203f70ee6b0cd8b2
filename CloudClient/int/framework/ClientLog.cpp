#include "CloudClient/int/framework/ClientLog.h"

#include <iostream>
#include <mutex>

#include "formats/log/ZLASLLogger.h"
#include "formats/log/ZLFileLogger.h"
#include "formats/log/ZLLog.h"
#include "formats/log/ZLTTYLogger.h"
#include "platform/foundation/PrintableText.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

std::atomic<int> ClientLog::level_{0};

int ClientLog::level() {
    return level_.load();
}

void ClientLog::setLevel(int mask) {
    level_.store(mask);
}

bool ClientLog::isOn(int flag) {
    return (level_.load() & flag) != 0;
}

void ClientLog::write(int flag, const char* file, const char* function, int line, const std::string& message) {
    ZLLog::queueLogMessage(std::make_shared<const ZLLogMessage>(message, level_.load(), flag, 0, file, function, line),
                           false);
}

void ClientLog::console(const std::string& text) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cerr << PrintableText::escapedKeepingLayout(text) + '\n';  // one write: the stream is unbuffered
}

void zzLogInit(bool console, bool systemLog, bool file) {
    ZLLog::removeAllLoggers();
    if (console) ZLLog::addLogger(ZLTTYLogger::sharedInstance());
    if (systemLog) ZLLog::addLogger(ZLASLLogger::sharedInstance());
    if (file) ZLLog::addLogger(std::make_shared<ZLFileLogger>());
}

void zzSetLogLevel(int mask) {
    ClientLog::setLevel(mask);
}

}  // namespace velora::cloud

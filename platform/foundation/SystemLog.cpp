/*
 * Sends each message to the one sink that all SystemLog objects share, or to syslog(3) while none
 * is set.
 */
#include "platform/foundation/SystemLog.h"

#include <syslog.h>

#include <mutex>

namespace velora::platform {

namespace {

std::mutex gSinkMutex;
SystemLog::Sink gSink;

void writeToSyslog(const std::string&, int level, const std::string& message) {
    syslog(LOG_USER | level, "%s", message.c_str());
}

}  // namespace

void SystemLog::log(int level, const std::string& message) const {
    // The copy is called outside the lock, so a sink may itself log or call setSink without
    // deadlock.
    Sink sink;
    {
        std::lock_guard lock(gSinkMutex);
        sink = gSink;
    }
    if (sink) {
        sink(facility_, level, message);
    } else {
        writeToSyslog(facility_, level, message);
    }
}

void SystemLog::setSink(Sink sink) {
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}

}  // namespace velora::platform

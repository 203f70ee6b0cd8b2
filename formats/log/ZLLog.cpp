/*
 * Passes messages through one serial logging queue and fans each out to the attached loggers. A
 * message from another thread first takes a unit of the bound, then lt_log() delivers it and gives
 * the unit back, so callers block while the bound is used up. The logger list is read and changed
 * on the logging queue, which is why it has no lock. A flush from another thread takes its place
 * in the same queue, behind the messages already there.
 */
#include "formats/log/ZLLog.h"

#include <unistd.h>

#include <algorithm>

#include "formats/log/ZLLoggerNode.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

namespace {

constexpr std::size_t kInitialLoggerCapacity = 4;

// sysconf returns -1 when it cannot tell; one processor is then assumed, which makes deliver() run
// the loggers one after another.
int configuredProcessorCount() {
    long count = sysconf(_SC_NPROCESSORS_CONF);
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace

struct ZLLog::State {
    std::vector<ZLLoggerNode> nodes;
    DispatchQueueRef loggingQueue = DispatchQueue::makeSerial(kLoggingQueueLabel);
    DispatchGroupRef deliveryGroup = DispatchGroup::make();
    DispatchSemaphore queueBound{kQueueBound};
    int processorCount = configuredProcessorCount();
};

ZLLog::State& ZLLog::state() {
    // Never destroyed: loggers may still be called while the process exits.
    static State* state = [] {
        auto* created = new State;
        created->nodes.reserve(kInitialLoggerCapacity);
        NotificationCenter::defaultCenter().addObserver(created, kApplicationWillTerminateNotification, nullptr,
                                                        [](const Notification&) { flushLog(); });
        return created;
    }();
    return *state;
}

DispatchQueueRef ZLLog::loggingQueue() { return state().loggingQueue; }

void ZLLog::queueLogMessage(ZLLogMessageRef message, bool asynchronously) {
    State& s = state();
    if (s.loggingQueue->isCurrent()) {
        // Only the logging queue gives units of the bound back, so here the
        // message bypasses the bound as well as the wait.
        s.loggingQueue->async([message] { deliver(*message); });
        return;
    }
    s.queueBound.wait();
    // The closure shares ownership of the message, which therefore outlives an asynchronous
    // caller.
    auto delivery = [message] { lt_log(*message); };
    if (asynchronously) {
        s.loggingQueue->async(delivery);
    } else {
        s.loggingQueue->sync(delivery);
    }
}

void ZLLog::addLogger(ZLLoggerRef logger) {
    if (!logger) return;
    loggingQueue()->async([logger] { lt_addLogger(logger); });
}

void ZLLog::removeLogger(ZLLoggerRef logger) {
    if (!logger) return;
    loggingQueue()->async([logger] { lt_removeLogger(logger); });
}

void ZLLog::removeAllLoggers() {
    loggingQueue()->async([] { lt_removeAllLoggers(); });
}

void ZLLog::flushLog() { loggingQueue()->sync([] { lt_flush(); }, DispatchQueue::WhenCurrent::RunInline); }

std::vector<std::string> ZLLog::registeredClassNames() { return {}; }

int ZLLog::logLevelForClassWithName(const std::string&) { return -1; }

void ZLLog::setLogLevelForClassWithName(int, const std::string&) {}

void ZLLog::lt_addLogger(const ZLLoggerRef& logger) {
    DispatchQueueRef queue = logger->loggerQueue();
    if (!queue) queue = DispatchQueue::makeSerial(logger->loggerName());
    state().nodes.push_back({logger, queue});
    // On a serial queue this runs ahead of the first message delivered for the new entry.
    // Duplicates are not checked: a logger added twice has two entries and gets each message
    // twice.
    queue->async([logger] { logger->didAddLogger(); });
}

// Drops the first matching entry only; an unknown logger is ignored.
void ZLLog::lt_removeLogger(const ZLLoggerRef& logger) {
    auto& nodes = state().nodes;
    auto node = std::find_if(nodes.begin(), nodes.end(), [&](const ZLLoggerNode& n) { return n.logger == logger; });
    if (node == nodes.end()) return;
    // The closure owns the logger, because erasing the node may release the last other reference
    // to it.
    node->loggerQueue->async([logger] { logger->willRemoveLogger(); });
    nodes.erase(node);
}

void ZLLog::lt_removeAllLoggers() {
    auto& nodes = state().nodes;
    for (const ZLLoggerNode& node : nodes) {
        node.loggerQueue->async([logger = node.logger] { logger->willRemoveLogger(); });
    }
    nodes.clear();
}

void ZLLog::lt_log(const ZLLogMessage& message) {
    deliver(message);
    state().queueBound.signal();
}

void ZLLog::deliver(const ZLLogMessage& message) {
    State& s = state();
    // With a single processor there is nothing to gain from running loggers at once, so each
    // finishes, in list order, before the next starts.
    if (s.processorCount < 2) {
        for (const ZLLoggerNode& node : s.nodes) node.loggerQueue->sync([&] { node.logger->logMessage(message); });
        return;
    }
    for (const ZLLoggerNode& node : s.nodes) {
        s.deliveryGroup->async(node.loggerQueue, [&message, logger = node.logger] { logger->logMessage(message); });
    }
    // Besides keeping the loggers in step, this wait keeps the message valid: the closures above
    // capture it by reference.
    s.deliveryGroup->wait();
}

void ZLLog::lt_flush() {
    State& s = state();
    for (const ZLLoggerNode& node : s.nodes) {
        s.deliveryGroup->async(node.loggerQueue, [logger = node.logger] { logger->flush(); });
    }
    s.deliveryGroup->wait();
}

}  // namespace velora::formats::log

#pragma once

#include "formats/log/ZLLogger.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// A logger attached to ZLLog, with the queue its messages are delivered on.
struct ZLLoggerNode {
    ZLLoggerRef logger;
    DispatchQueueRef loggerQueue;
};

}  // namespace velora::formats::log

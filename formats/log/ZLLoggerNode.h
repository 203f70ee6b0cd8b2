#pragma once

#include "formats/log/ZLLogger.h"

// A logger attached to ZLLog, with the queue its messages are delivered on.
struct ZLLoggerNode {
    ZLLoggerRef logger;
    DispatchQueueRef loggerQueue;
};

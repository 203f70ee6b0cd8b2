/*
 * Returns null for messages in the trace context, which drops them, and the original text for the
 * rest.
 */
#include "CloudClient/int/framework/TransferTraceFilter.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

ZLLogText TransferTraceFilter::formatLogMessage(const ZLLogMessage& message) {
    return message.logContext == ClientLog::kTraceContext ? nullptr : message.logMsg;
}

}  // namespace velora::cloud

#pragma once

#include "formats/log/ZLLogFormatter.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The formatter of the console and system-log loggers: leaves out the
// transfer traces (ClientLog::kTraceContext), which are for the log file,
// and passes every other message unchanged. Any thread.
class TransferTraceFilter : public ZLLogFormatter {
public:
    ZLLogText formatLogMessage(const ZLLogMessage& message) override;
};

}  // namespace velora::cloud

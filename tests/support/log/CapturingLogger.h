#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formats/log/ZLLogger.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A logger that keeps the text of every message it is given, attached to the
// logging framework for its lifetime.
class CapturingLogger : public ZLLogger, public std::enable_shared_from_this<CapturingLogger> {
public:
    static std::shared_ptr<CapturingLogger> attach();
    void detach();

    std::vector<std::string> messages() const;

    void logMessage(const ZLLogMessage& message) override;
    ZLLogFormatterRef logFormatter() override { return nullptr; }
    void setLogFormatter(ZLLogFormatterRef) override {}

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

}  // namespace velora::testsupport

#pragma once

#include <string_view>

namespace velora::platform {

// The platform's diagnostic log: one line to the standard error stream, for
// failures that have no caller to report to.
class ConsoleLog {
public:
    static void write(std::string_view message);
};

}  // namespace velora::platform

#pragma once

#include <string_view>

namespace velora::platform {

// The platform's diagnostic log: one message to the standard error stream,
// for failures that have no caller to report to. Messages often carry text
// from outside, so control characters other than line feeds and tabs are
// written escaped (PrintableText). Any thread.
class ConsoleLog {
public:
    static void write(std::string_view message);
};

}  // namespace velora::platform

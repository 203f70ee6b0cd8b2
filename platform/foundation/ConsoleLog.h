#pragma once

#include <string_view>

namespace velora::platform {

// The platform's diagnostic log: one message to the standard error stream.
// Failures that have no caller to report to always go out; lines that only
// trace the program's normal course go out only when the log level asks for
// them ("VELORA_LOG_LEVEL" set to "debug", read at first use), so that the
// console stays quiet. Messages often carry text from outside, so control
// characters other than line feeds and tabs are written escaped
// (PrintableText). Any thread.
class ConsoleLog {
public:
    enum class Level { Failures, Debug };
    static constexpr const char* kLevelVariable = "VELORA_LOG_LEVEL";

    static void write(std::string_view message);
    // Written at Level::Debug only.
    static void debug(std::string_view message);

    static Level level();
    // In place of the environment's, from now on.
    static void setLevel(Level level);
};

}  // namespace velora::platform

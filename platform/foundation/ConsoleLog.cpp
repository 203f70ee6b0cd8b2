/*
 * Writes escaped messages to standard error, with debug lines filtered by an atomic level that any
 * thread may change.
 */
#include "platform/foundation/ConsoleLog.h"

#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/foundation/PrintableText.h"

namespace velora::platform {

namespace {

std::atomic<ConsoleLog::Level>& currentLevel() {
    static std::atomic<ConsoleLog::Level> level = [] {
        const char* asked = std::getenv(ConsoleLog::kLevelVariable);
        // Only the exact text "debug" turns tracing on; "DEBUG" or an unset variable leaves
        // Failures.
        return asked && std::string(asked) == "debug" ? ConsoleLog::Level::Debug : ConsoleLog::Level::Failures;
    }();
    return level;
}

}  // namespace

void ConsoleLog::write(std::string_view message) {
    // Must live until writev returns, as the first piece points into it.
    const std::string shown = PrintableText::escapedKeepingLayout(message);
    // One gathered write, so lines of several threads do not interleave.
    iovec pieces[2] = {{const_cast<char*>(shown.data()), shown.size()}, {const_cast<char*>("\n"), 1}};
    (void)writev(STDERR_FILENO, pieces, 2);
}

void ConsoleLog::debug(std::string_view message) {
    if (level() == Level::Debug) write(message);
}

ConsoleLog::Level ConsoleLog::level() { return currentLevel().load(); }

// Even as the first use, this reads the environment before storing, so the level given here wins.
void ConsoleLog::setLevel(Level level) { currentLevel().store(level); }

}  // namespace velora::platform

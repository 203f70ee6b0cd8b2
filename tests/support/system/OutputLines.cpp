/*
 * Cuts the bytes of a pipe into lines and bounds each wait by a deadline. next() first looks for a
 * whole line in unread_ and reads the pipe only when there is none; what follows a line end stays
 * there for the next call. awaitLineAfter() draws lines from next() and drops those that do not
 * match.
 */
#include "support/system/OutputLines.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {
using SteadyClock = std::chrono::steady_clock;
}  // namespace

OutputLines::OutputLines(FILE* output) : output_(output) {}

OutputLines::~OutputLines() { fclose(output_); }

// Reads the descriptor itself, so that nothing waits in the stream's buffer
// where poll() cannot see it.
std::optional<std::string> OutputLines::next(std::chrono::milliseconds patience) {
    // Fixed once, so that several reads bringing pieces of one line share a single patience.
    const auto deadline = SteadyClock::now() + patience;
    for (;;) {
        if (const auto end = unread_.find('\n'); end != std::string::npos) {
            // From "one\ntwo\nth" this takes "one" and leaves "two\nth".
            std::string line = unread_.substr(0, end);
            unread_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd readable{fileno(output_), POLLIN, 0};
        // Out of patience, it still takes what is there already.
        if (::poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0))) != 1) return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(fileno(output_), chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        unread_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> OutputLines::awaitLineAfter(const std::string& prefix, std::chrono::milliseconds patience) {
    const auto deadline = SteadyClock::now() + patience;
    for (;;) {
        // Negative once the deadline has passed; next() then still gives lines that have come
        // already.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        const std::optional<std::string> line = next(left);
        if (!line) return std::nullopt;
        if (line->starts_with(prefix)) return line->substr(prefix.size());
    }
}

}  // namespace velora::testsupport

/*
 * Captures a log statement together with the circumstances of its call, and derives display forms
 * of the thread, file and function on request. The constructor reads the clock, thread id and
 * queue label itself, so it has to run on the caller's thread and queue, before the message is
 * handed to a logger's queue.
 */
#include "formats/log/ZLLogMessage.h"

#include <unistd.h>

#include <string_view>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

namespace {

std::optional<std::string> currentQueueLabel() {
    std::string label = DispatchQueue::currentLabel();
    if (label.empty()) return std::nullopt;
    return label;
}

}  // namespace

ZLLogMessage::ZLLogMessage(std::string text, int level, int flag, int context, const char* fileName,
                           const char* functionName, int line)
    : logLevel(level),
      logFlag(flag),
      logContext(context),
      logMsg(std::make_shared<const std::string>(std::move(text))),
      timestamp(Clock::current().wallNow()),
      file(fileName),
      function(functionName),
      lineNumber(line),
      machThreadID(static_cast<std::uint32_t>(gettid())),
      queueLabel(currentQueueLabel()) {}

std::string ZLLogMessage::threadID() const { return format("%x", machThreadID); }

std::optional<std::string> ZLLogMessage::fileName() const {
    if (!file) return std::nullopt;
    std::string_view name(file);
    // The folder goes first, so that a dot in a folder name is not taken for the extension:
    // "a.b/Makefile" gives "Makefile".
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Only the last extension is cut: "src/Socket.test.cpp" gives "Socket.test".
    if (auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::optional<std::string> ZLLogMessage::methodName() const {
    if (!function) return std::nullopt;
    return std::string(function);
}

}  // namespace velora::formats::log

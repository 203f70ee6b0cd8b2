/*
 * Reads a short window of the current call stack as text, writes exception details to the console
 * and notes when an alert's first button is chosen. These three jobs share no state.
 */
#include "Classes/session/crash/UncaughtExceptionHandler.h"

#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/CrashCapture.h"
#include "platform/foundation/Format.h"

namespace velora::app {

std::vector<std::string> UncaughtExceptionHandler::backtrace() {
    void* frames[CrashCapture::kMaximumFrames];
    int count = CrashCapture::backtrace(frames, CrashCapture::kMaximumFrames);
    // Both bounds are clamped to the captured depth: 6 frames give 4 to 6, so two lines, while 3
    // frames give 3 to 3, so none.
    int first = std::min(kSkippedFrames, count);
    int end = std::min(kSkippedFrames + kReadFrames, count);
    if (first == end) return {};
    // backtrace_symbols returns one malloc'd block holding the pointers and their texts, so a
    // single free releases it after the strings are copied.
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames + first, end - first), std::free);
    if (!symbols) return {};
    return {symbols.get(), symbols.get() + (end - first)};
}

void UncaughtExceptionHandler::handleException(const Exception& exception) {
    std::string details = format("%@\n%@", exception.reason(), exception.userInfo()->get(kAddressesKey));
    ConsoleLog::write(format("崩溃日志Signal=======%@", details));
}

void UncaughtExceptionHandler::alertViewClickedButtonAtIndex(UIAlertView& /*alertView*/, int buttonIndex) {
    if (buttonIndex == 0) dismissed_ = true;
}

}  // namespace velora::app

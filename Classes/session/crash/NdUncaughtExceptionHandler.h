#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/CrashCapture.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The crash log's text: "=============异常崩溃报告=============", then the
// exception's name, reason and call-stack lines. A fault signal's log has the
// same layout with the signal's name ("SIGSEGV") and meaning. Runs inside the
// platform's crash handler, so it only appends (async-signal-safe).
void WriteCrashLogForException(const CrashCapture::Report& report, CrashReportBuffer& text);

// Installs CrashSignalHandler for SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS and
// SIGPIPE. A fault signal then leaves a crash log and ends the process by the
// signal's default action; it never returns into the faulting code. SIGPIPE
// returns, so the write that raised it fails with EPIPE. A log that an
// uncaught exception has just written is not replaced by the SIGABRT of its
// abort. Both installations use the platform's crash capture, which takes
// uncaught exceptions as well once either is made. Main thread, at launch,
// before other threads start.
void InstallCrashSignalHandlers();
// Counts the signal. Runs in signal context: async-signal-safe only.
void CrashSignalHandler(int signalNumber);
// The signals counted since the process started.
std::int32_t CrashSignalCount();

// Crash capture of uncaught exceptions and the list of crash logs that a
// later run may send. setDefaultHandler() installs WriteCrashLogForException:
// an uncaught exception then writes Documents/"CashLog.txt" (replacing an
// older one, written whole or not at all, readable by the user only), echoes
// it to the console after "url崩溃日志=======", and the process aborts.
// Installation: main thread, at launch; the listing: any thread.
class NdUncaughtExceptionHandler {
public:
    static constexpr const char* kCrashLogFileName = "CashLog.txt";
    static constexpr const char* kConsolePrefix = "url崩溃日志=======";
    // A cookie file that lives beside the logs and is never one.
    static constexpr const char* kCookieFileName = "ottcookie.txt";

    static void setDefaultHandler();
    // The installed handler; null before setDefaultHandler().
    static CrashCapture::Layout getHandler();
    // The full paths of the ".txt" files in Documents that are not
    // directories, except the cookie file, in directory order.
    static std::vector<std::string> allCrashLogFiles();

    std::string applicationDocumentsDirectory() const;
};

}  // namespace velora::app

#pragma once

#include <atomic>
#include <string>

#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The client library's leveled log and its transfer traces. Every leveled
// line names one flag and is formatted only when that flag is set in the mask
// (zzLogLevel), which starts at 0; it then goes to the logging framework
// (ZLLog) synchronously, with the mask as level and context 0. Transfer
// traces ignore the mask: they go to the logging framework with context
// kTraceContext, where the log file keeps them and the console and
// system-log loggers of zzLogInit leave them out (TransferTraceFilter), and
// to the terminal only when the console's log level asks for them
// (ConsoleLog at Debug). Thread-safe.
class ClientLog {
public:
    enum Flag : int { kError = 1, kWarning = 2, kInfo = 4, kVerbose = 8 };
    static constexpr int kTraceContext = 1;

    static int level();
    static void setLevel(int mask);
    static bool isOn(int flag);
    static void write(int flag, const char* file, const char* function, int line, const std::string& message);

    // One transfer trace ("#UploadTrack# ...", "#FileTransferTrack# ..."),
    // whatever the mask says.
    static void trace(const std::string& text);
    // Written to standard error whatever the mask says, control characters
    // but line feeds and tabs escaped.
    static void console(const std::string& text);

private:
    static std::atomic<int> level_;
};

// Replaces every logger of the logging framework with the chosen ones: the
// shared console logger, the shared system-log logger (both without the
// transfer traces), a new file logger.
void zzLogInit(bool console, bool systemLog, bool file);
void zzSetLogLevel(int mask);

// `file` and `function` are kept by reference: string literals only.
#define ZZLOG(flag, ...)                                                                                      \
    do {                                                                                                      \
        if (::velora::cloud::ClientLog::isOn(flag)) ::velora::cloud::ClientLog::write(flag, __FILE__, __func__, __LINE__, ::velora::platform::format(__VA_ARGS__)); \
    } while (0)
#define ZZLOG_ERROR(...) ZZLOG(ClientLog::kError, __VA_ARGS__)
#define ZZLOG_WARN(...) ZZLOG(ClientLog::kWarning, __VA_ARGS__)
#define ZZLOG_INFO(...) ZZLOG(ClientLog::kInfo, __VA_ARGS__)
#define ZZLOG_VERBOSE(...) ZZLOG(ClientLog::kVerbose, __VA_ARGS__)

}  // namespace velora::cloud

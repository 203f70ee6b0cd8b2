#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "platform/foundation/Format.h"

// The client library's leveled log and its console traces. Every leveled
// line names one flag and is formatted only when that flag is set in the mask
// (zzLogLevel), which starts at 0. Lines go, synchronously and on the calling
// thread, to the sink that zzLogInit attached; console traces ignore the mask.
// Thread-safe.
class ClientLog {
public:
    enum Flag : int { kError = 1, kWarning = 2, kInfo = 4, kVerbose = 8 };

    struct Line {
        int level;
        int flag;
        std::string file;
        std::string function;
        int line;
        std::string message;
    };
    using Sink = std::function<void(const Line&)>;
    using ConsoleSink = std::function<void(const std::string&)>;

    static int level();
    static void setLevel(int mask);
    static bool isOn(int flag);
    static void write(int flag, const char* file, const char* function, int line, const std::string& message);
    // Replaces where leveled lines go; nullptr drops them.
    static void setSink(Sink sink);

    // The transfer traces, written whatever the mask says.
    static void console(const std::string& text);
    // Replaces where console traces go; nullptr brings back standard error.
    static void setConsoleSink(ConsoleSink sink);

private:
    static std::atomic<int> level_;
    static std::mutex mutex_;
    static Sink sink_;
    static ConsoleSink consoleSink_;
};

// Chooses the loggers: console, system log, rolling files. The console logger
// writes to standard error; the other two attach with the logging framework.
void zzLogInit(bool console, bool systemLog, bool file);
void zzSetLogLevel(int mask);

#define ZZLOG(flag, ...)                                                                        \
    do {                                                                                        \
        if (ClientLog::isOn(flag)) ClientLog::write(flag, __FILE__, __func__, __LINE__, format(__VA_ARGS__)); \
    } while (0)
#define ZZLOG_ERROR(...) ZZLOG(ClientLog::kError, __VA_ARGS__)
#define ZZLOG_WARN(...) ZZLOG(ClientLog::kWarning, __VA_ARGS__)
#define ZZLOG_INFO(...) ZZLOG(ClientLog::kInfo, __VA_ARGS__)
#define ZZLOG_VERBOSE(...) ZZLOG(ClientLog::kVerbose, __VA_ARGS__)

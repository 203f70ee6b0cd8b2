#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/CrashReportBuffer.h"

namespace velora::platform {

// Writes a report when the process dies of an uncaught C++ exception
// (std::terminate) or a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT), then lets it die as it would have: an exception ends in abort(),
// a signal in its default action. A handler never returns into faulting code.
//
// The application lays the report out (Layout) into a buffer prepared at
// installation; the text goes with write(2) to a temporary file that is then
// renamed over the report path, so a report is whole or absent. Its mode is
// 0600. Everything a handler does is async-signal-safe, and a layout must be
// too: it may only append to the buffer and call appendSymbols().
//
// SIGPIPE is ignored unless there is a signal observer; then the observer
// hears of it and the handler returns, so the write that raised it fails with
// EPIPE and the process goes on.
//
// Call install() early, from the main thread, before other threads start; the
// alternate signal stack that lets a stack overflow be reported serves the
// installing thread. Only the first crash is reported: a thread that crashes
// while another writes waits for the process to end, and a crash inside the
// handler ends it at once.
class CrashCapture {
public:
    static constexpr int kMaximumFrames = 128;

    // What is known of the crash; valid during the layout call only.
    struct Report {
        const char* name;     // "SIGSEGV", or the exception's name (its type unless it has one)
        const char* reason;   // what the signal means, or the exception's reason
        int signalNumber;     // 0 for an uncaught exception
        bool hasFaultAddress;       // SIGSEGV, SIGBUS, SIGILL and SIGFPE name one
        const void* faultAddress;
        void* const* frames;  // return addresses, innermost (the handler's) first
        int frameCount;
    };
    using Layout = void (*)(const Report& report, CrashReportBuffer& text);
    // Runs in signal context first in each handled signal: async-signal-safe code only.
    using SignalObserver = void (*)(int signalNumber);

    struct Options {
        std::string reportPath;
        Layout layout = defaultLayout;
        bool reportFatalSignals = true;
        SignalObserver signalObserver = nullptr;
        // When not empty, the report also goes to standard error after this text.
        std::string consolePrefix;
    };

    static void install(Options options);

    // "name: reason", the fault address when there is one, then one line per frame.
    static void defaultLayout(const Report& report, CrashReportBuffer& text);

    // The symbol lines of `count` frames (glibc's backtrace_symbols form),
    // joined by `separator`. Safe in a crash handler once installed.
    static void appendSymbols(CrashReportBuffer& text, void* const* frames, int count, std::string_view separator);
    // The return addresses of the calling thread, innermost first; the count
    // taken. Safe in a crash handler once installed.
    static int backtrace(void** frames, int capacity);
};

}  // namespace velora::platform

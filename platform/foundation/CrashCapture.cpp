/*
 * Turns a fatal signal or an uncaught exception into a text report and then ends the process.
 * install() fills the one global Installation and allocates beforehand what the handlers need,
 * then registers onSignal() and onTerminate(). In a crash both first pass enterCrash(), which lets
 * a single thread through, so the shared frame array and report buffer need no lock. They collect
 * the frames and call writeReport(), which runs the layout into the buffer and sends the text to
 * standard error and to the report file.
 */
#include "platform/foundation/CrashCapture.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "platform/foundation/Exception.h"

namespace velora::platform {

namespace {

constexpr std::size_t kAlternateStackSize = 256 * 1024;
constexpr std::size_t kDemangleBufferSize = 1024;
constexpr mode_t kReportMode = 0600;
constexpr const char* kTemporarySuffix = ".tmp";

struct SignalFacts {
    int number;
    const char* name;
    const char* reason;
    // False for SIGABRT: it comes from abort() or a sender, not from an access at some address.
    bool namesFaultAddress;
};

constexpr SignalFacts kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV", "Segmentation fault", true},
    {SIGBUS, "SIGBUS", "Bus error", true},
    {SIGILL, "SIGILL", "Illegal instruction", true},
    {SIGFPE, "SIGFPE", "Floating-point exception", true},
    {SIGABRT, "SIGABRT", "Aborted", false},
};

// Set by install(); only read by the handlers.
struct Installation {
    std::string reportPath;
    // Joined at installation, since building a string in a handler would allocate.
    std::string temporaryPath;
    std::string consolePrefix;
    CrashCapture::Layout layout = CrashCapture::defaultLayout;
    CrashCapture::SignalObserver observer = nullptr;
    bool reportFatalSignals = true;
    // backtrace_symbols_fd writes a frame's line here and the handler reads it back.
    int symbolPipe[2] = {-1, -1};
    std::unique_ptr<char[]> alternateStack;
    // malloc'd: __cxa_demangle may grow it.
    char* demangleBuffer = nullptr;
    std::size_t demangleBufferSize = 0;
};

// Never destroyed: a signal while the process exits (a leak check's abort
// after the static destructors, say) still finds its paths and its stack.
Installation& installation = *new Installation;
// Static rather than local: its 64 KiB would take a quarter of the alternate stack.
CrashReportBuffer reportText;
void* frames[CrashCapture::kMaximumFrames];
// 0 until a thread crashes, then that thread's id; it is not reset, so a process makes one report
// at most.
std::atomic<pid_t> crashingThread{0};

const SignalFacts* factsOf(int signal) {
    for (const SignalFacts& facts : kFatalSignals) {
        if (facts.number == signal) return &facts;
    }
    return nullptr;
}

// write() may take only part of the text, so the loop goes on with the rest. An interrupted call
// is repeated; a count of 0 is a failure, or the loop could spin forever.
bool writeText(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

void setAction(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = handler;
    // SA_ONSTACK moves the handler to the alternate stack; after a stack overflow there is no room
    // left on the normal one. Without SA_NODEFER the signal stays blocked while its handler runs,
    // which dieOf() has to undo.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(signal, &action, nullptr);
}

void setDisposition(int signal, void (*disposition)(int)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = disposition;
    sigaction(signal, &action, nullptr);
}

// The order matters: the default action is restored first, then the signal is unblocked, then
// raised. Raised while still blocked it would only stay pending, and with the handler still set it
// would come back here.
[[noreturn]] void dieOf(int signal) {
    setDisposition(signal, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
    // Reached only if raise() did not kill the process; the status follows the shell's convention,
    // 139 for signal 11.
    _exit(128 + signal);
}

// Makes this thread the one that reports. A crash inside the handler ends the
// process at once; one on another thread waits for the reporting one to end it.
void enterCrash(int signal) {
    pid_t self = gettid();
    pid_t reporting = 0;
    // On failure the exchange stores the present owner in reporting. If thread 70 is writing, a
    // crash in thread 71 reads 70 and waits, while a second one in thread 70 reads its own id and
    // dies.
    if (crashingThread.compare_exchange_strong(reporting, self)) return;
    if (reporting == self) dieOf(signal);
    // pause() returns after any handled signal, hence the loop.
    for (;;) pause();
}

void writeReportFile(std::string_view text) {
    const char* temporary = installation.temporaryPath.c_str();
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kReportMode);
    if (fd < 0) return;
    // open() applies its mode only to a new file and through the umask, so fchmod() sets it for a
    // leftover temporary file too. fsync() comes before the rename, so that the final name does
    // not point to text not yet on disk. If a step fails, the temporary file is removed and an
    // earlier report stays as it was.
    bool written = fchmod(fd, kReportMode) == 0 && writeText(fd, text) && fsync(fd) == 0;
    close(fd);
    if (written) {
        rename(temporary, installation.reportPath.c_str());
    } else {
        unlink(temporary);
    }
}

void writeReport(const CrashCapture::Report& report) {
    reportText.clear();
    installation.layout(report, reportText);
    if (!installation.consolePrefix.empty()) {
        writeText(STDERR_FILENO, installation.consolePrefix);
        writeText(STDERR_FILENO, reportText.text());
        writeText(STDERR_FILENO, "\n");
    }
    if (!installation.reportPath.empty()) writeReportFile(reportText.text());
}

void onSignal(int signal, siginfo_t* info, void*) {
    // The SIGPIPE branch returns to the interrupted code, which may be about to read errno.
    int savedErrno = errno;
    if (signal == SIGPIPE) {
        if (installation.observer) installation.observer(signal);
        errno = savedErrno;
        return;
    }
    // Comes before the observer, so only the first crashing thread calls it.
    enterCrash(signal);
    if (installation.observer) installation.observer(signal);
    const SignalFacts* facts = factsOf(signal);
    // With reporting off the observer has still been called and the process still dies of the
    // signal.
    if (installation.reportFatalSignals && facts) {
        int count = ::backtrace(frames, CrashCapture::kMaximumFrames);
        // A signal sent by kill() or raise() (si_code <= 0) names no address.
        bool hasFaultAddress = facts->namesFaultAddress && info && info->si_code > 0;
        const void* faultAddress = hasFaultAddress ? info->si_addr : nullptr;
        writeReport({facts->name, facts->reason, signal, hasFaultAddress, faultAddress, frames, count});
    }
    dieOf(signal);
}

// The current exception's type as written in C++, or its mangled name.
const char* currentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "";
    int status = 0;
    // May reallocate the buffer and update its size, so the returned pointer replaces the stored
    // one. The name lives in that shared buffer, and the next call overwrites it.
    char* name = abi::__cxa_demangle(type->name(), installation.demangleBuffer, &installation.demangleBufferSize,
                                     &status);
    if (status != 0 || !name) return type->name();
    installation.demangleBuffer = name;
    return name;
}

// Rethrows the exception to learn what it carries. An Exception gives its own name and reason, a
// std::exception its type and what(); anything else only its type, so `throw 42` is reported as
// "int" with an empty reason.
[[noreturn]] void onTerminate() {
    enterCrash(SIGABRT);
    // Held to the end: the name and reason below point into the exception.
    std::exception_ptr current = std::current_exception();
    const char* name = "std::terminate";
    const char* reason = "terminate called without an active exception";
    if (current) {
        name = currentExceptionTypeName();
        reason = "";
        try {
            std::rethrow_exception(current);
        } catch (const Exception& exception) {
            name = exception.name().c_str();
            reason = exception.reason().c_str();
        } catch (const std::exception& exception) {
            reason = exception.what();
        } catch (...) {
        }
    }
    int count = ::backtrace(frames, CrashCapture::kMaximumFrames);
    writeReport({name, reason, 0, false, nullptr, frames, count});
    // abort() ends the process; the report stays the exception's.
    setDisposition(SIGABRT, SIG_DFL);
    std::abort();
}

void appendSymbolLine(CrashReportBuffer& text, void* frame) {
    // Without a pipe the frame is given as its bare address.
    if (installation.symbolPipe[1] < 0) {
        text.appendHex(reinterpret_cast<std::uintptr_t>(frame));
        return;
    }
    backtrace_symbols_fd(&frame, 1, installation.symbolPipe[1]);
    char chunk[512];
    ssize_t count;
    // Reads until the pipe is empty. The write end stays open, so only O_NONBLOCK makes the last
    // read return instead of waiting forever. Draining after each frame also keeps the pipe from
    // filling up.
    while ((count = read(installation.symbolPipe[0], chunk, sizeof chunk)) > 0) {
        std::string_view line(chunk, static_cast<std::size_t>(count));
        // The newline is taken off because the caller chooses the separator. A line longer than
        // the chunk arrives in pieces, and only the last one ends in a newline.
        if (line.ends_with('\n')) line.remove_suffix(1);
        text.append(line);
    }
}

// Each resource is made only if it is not there yet, so a second install() keeps the pipe, stack
// and buffer that handlers may already use.
void prepareHandlerResources() {
    if (installation.symbolPipe[0] < 0 && pipe2(installation.symbolPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        installation.symbolPipe[0] = installation.symbolPipe[1] = -1;
    }
    // The first backtrace loads the unwinder, which a signal handler must not do.
    void* frame = nullptr;
    CrashCapture::backtrace(&frame, 1);
    reportText.clear();
    // Resolves one symbol now as well, so that a handler is not the first to take this path.
    CrashCapture::appendSymbols(reportText, &frame, 1, "");
    reportText.clear();

    if (!installation.alternateStack) {
        // SIGSTKSZ need not be a compile-time constant, so the larger size is chosen at run time.
        std::size_t size = std::max<std::size_t>(SIGSTKSZ, kAlternateStackSize);
        installation.alternateStack = std::make_unique<char[]>(size);
        stack_t stack{};
        stack.ss_sp = installation.alternateStack.get();
        stack.ss_size = size;
        sigaltstack(&stack, nullptr);
    }
    if (!installation.demangleBuffer) {
        installation.demangleBuffer = static_cast<char*>(std::malloc(kDemangleBufferSize));
        // If malloc() failed, the null buffer and size 0 let __cxa_demangle allocate its own.
        installation.demangleBufferSize = installation.demangleBuffer ? kDemangleBufferSize : 0;
    }
}

}  // namespace

void CrashCapture::install(Options options) {
    installation.reportPath = std::move(options.reportPath);
    installation.temporaryPath = installation.reportPath + kTemporarySuffix;
    installation.consolePrefix = std::move(options.consolePrefix);
    // A null layout is replaced here, so writeReport() calls it unchecked.
    installation.layout = options.layout ? options.layout : defaultLayout;
    installation.observer = options.signalObserver;
    installation.reportFatalSignals = options.reportFatalSignals;
    prepareHandlerResources();

    std::set_terminate(onTerminate);
    // Registered after the resources are ready and even when reporting is off, since the observer
    // still wants the signals.
    for (const SignalFacts& facts : kFatalSignals) setAction(facts.number, onSignal);
    if (installation.observer) {
        setAction(SIGPIPE, onSignal);
    } else {
        setDisposition(SIGPIPE, SIG_IGN);
    }
}

// A fault at address 16 starts with "SIGSEGV: Segmentation fault at 0x10", followed by the frames.
void CrashCapture::defaultLayout(const Report& report, CrashReportBuffer& text) {
    text.append(report.name);
    text.append(": ");
    text.append(report.reason);
    if (report.hasFaultAddress) {
        text.append(" at ");
        text.appendHex(reinterpret_cast<std::uintptr_t>(report.faultAddress));
    }
    text.append("\n");
    appendSymbols(text, report.frames, report.frameCount, "\n");
    text.append("\n");
}

// The separator goes between frames, not after the last one.
void CrashCapture::appendSymbols(CrashReportBuffer& text, void* const* frames, int count, std::string_view separator) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) text.append(separator);
        appendSymbolLine(text, frames[i]);
    }
}

int CrashCapture::backtrace(void** frames, int capacity) {
    return ::backtrace(frames, capacity);
}

}  // namespace velora::platform

#include "Classes/session/crash/NdUncaughtExceptionHandler.h"

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"

namespace velora::app {

namespace {

constexpr const char* kCrashLogExtension = ".txt";

// Main thread only: set at launch, before any crash can read them.
CrashCapture::Layout installedHandler = nullptr;
bool signalHandlersInstalled = false;

// Lock-free, so a signal handler may add to it.
std::atomic<std::int32_t> signalCount{0};
static_assert(std::atomic<std::int32_t>::is_always_lock_free);

// Both installations go through the platform's crash capture, which takes
// uncaught exceptions and fault signals together; signal logs are asked for
// once the signal handlers are installed. The log's path is made here, since
// a crash handler cannot build one.
void installCrashCapture() {
    CrashCapture::Options options;
    options.reportPath = NdUncaughtExceptionHandler().applicationDocumentsDirectory() + "/" +
                         NdUncaughtExceptionHandler::kCrashLogFileName;
    options.layout = WriteCrashLogForException;
    options.consolePrefix = NdUncaughtExceptionHandler::kConsolePrefix;
    options.reportFatalSignals = signalHandlersInstalled;
    options.signalObserver = signalHandlersInstalled ? CrashSignalHandler : nullptr;
    CrashCapture::install(std::move(options));
}

}  // namespace

void WriteCrashLogForException(const CrashCapture::Report& report, CrashReportBuffer& text) {
    text.append("=============异常崩溃报告=============\nname:\n");
    text.append(report.name);
    text.append("\nreason:\n");
    text.append(report.reason);
    if (report.hasFaultAddress) {
        text.append(" at ");
        text.appendHex(reinterpret_cast<std::uintptr_t>(report.faultAddress));
    }
    text.append("\ncallStackSymbols:\n");
    CrashCapture::appendSymbols(text, report.frames, report.frameCount, "\n");
}

void InstallCrashSignalHandlers() {
    signalHandlersInstalled = true;
    installCrashCapture();
}

void CrashSignalHandler(int /*signalNumber*/) {
    // The crash log, written by the platform's handler after this one, holds
    // the signal and its call stack; the count is what is left to keep here.
    signalCount.fetch_add(1, std::memory_order_relaxed);
}

std::int32_t CrashSignalCount() {
    return signalCount.load(std::memory_order_relaxed);
}

void NdUncaughtExceptionHandler::setDefaultHandler() {
    installedHandler = WriteCrashLogForException;
    installCrashCapture();
}

CrashCapture::Layout NdUncaughtExceptionHandler::getHandler() {
    return installedHandler;
}

std::vector<std::string> NdUncaughtExceptionHandler::allCrashLogFiles() {
    const FileManager& files = FileManager::defaultManager();
    std::string documents = NdUncaughtExceptionHandler().applicationDocumentsDirectory();
    std::vector<std::string> logs;
    for (const std::string& name : files.contentsOfDirectory(documents).value_or(std::vector<std::string>{})) {
        if (std::filesystem::path(name).extension() != kCrashLogExtension || name == kCookieFileName) continue;
        std::string path = documents + "/" + name;
        bool isDirectory = false;
        if (files.fileExists(path, isDirectory) && !isDirectory) logs.push_back(std::move(path));
    }
    return logs;
}

std::string NdUncaughtExceptionHandler::applicationDocumentsDirectory() const {
    return Paths::documentsDirectory();
}

}  // namespace velora::app

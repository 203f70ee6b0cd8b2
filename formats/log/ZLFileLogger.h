#pragma once

#include <cstdint>

#include "formats/log/ZLAbstractLogger.h"
#include "formats/log/ZLLogFileInfo.h"
#include "formats/log/ZLLogFileManager.h"
#include "platform/foundation/Timer.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// Appends each message as one line to the current log file of its manager,
// and rolls to a new file once the current one reaches maximumFileSize bytes
// (after the write that reaches it) or rollingFrequency seconds of age. The
// first file is chosen when the first message arrives: the newest file is
// resumed when it is not archived and within both limits. The age timer runs
// on the main run loop and hands the check to the logging queue, so every
// change of the current file is serialised with writing. Released, the
// logger closes its file without archiving it. Log files are the user's alone
// (0600, in a folder made 0700 by FileManager), a resumed one included.
// Lives in a std::shared_ptr.
class ZLFileLogger : public ZLAbstractLogger {
public:
    static constexpr const char* kLoggerName = "zlog.fileLogger";
    static constexpr std::uint64_t kDefaultMaximumFileSize = 1024 * 1024;
    static constexpr double kDefaultRollingFrequency = 60 * 60 * 24;

    // With a ZLLogFileManagerDefault in Documents/Logs.
    ZLFileLogger();
    explicit ZLFileLogger(ZLLogFileManagerRef logFileManager);
    ~ZLFileLogger() override;

    // The setters take effect, and check the current file against the new
    // limit, at once on the logger's queue, else through the logging queue.
    std::uint64_t maximumFileSize();
    void setMaximumFileSize(std::uint64_t maximumFileSize);
    double rollingFrequency();
    void setRollingFrequency(double rollingFrequency);
    // Archives the current file through the logging queue; the next message
    // starts a new one.
    void rollLogFile();
    const ZLLogFileManagerRef& logFileManager() const { return logFileManager_; }

    void logMessage(const ZLLogMessage& message) override;

private:
    const ZLLogFileManagerRef logFileManager_;
    ZLLogFileInfoRef currentLogFileInfo_;
    int currentLogFileHandle_ = -1;
    TimerRef rollingTimer_;
    std::uint64_t maximumFileSize_ = kDefaultMaximumFileSize;
    double rollingFrequency_ = kDefaultRollingFrequency;

    ZLLogFileInfoRef currentLogFileInfo();
    int currentLogFileHandle();
    void rollLogFileNow();
    void maybeRollLogFileDueToSize();
    void maybeRollLogFileDueToAge();
    void scheduleTimerToRollLogFileDueToAge();
    void cancelTimer();
    void closeHandle();
    // Runs the change at once on the logger's queue, else later on the logging queue.
    void change(std::function<void(ZLFileLogger&)> step);
    template <class T>
    T readSetting(const T& field);
};

}  // namespace velora::formats::log

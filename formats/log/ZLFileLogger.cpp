/*
 * Writes each message as a line to an open file and replaces that file when it grows too large or
 * too old. Opening is lazy: the first message picks or creates a file, opens it and arms the age
 * timer. A roll closes the handle, marks the file archived and forgets it, so the next message
 * starts the cycle again. The file state has no lock of its own; it relies on running on the
 * logger's queue or on the logging queue, which waits for deliveries to finish.
 */
#include "formats/log/ZLFileLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/log/ZLLog.h"
#include "formats/log/ZLLogFileFormatterDefault.h"
#include "formats/log/ZLLogFileManagerDefault.h"
#include "platform/foundation/RunLoop.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

namespace {
// Log lines can tell what the user did: only the user may read them.
constexpr mode_t kLogFileMode = 0600;
}  // namespace

ZLFileLogger::ZLFileLogger() : ZLFileLogger(std::make_shared<ZLLogFileManagerDefault>()) {}

ZLFileLogger::ZLFileLogger(ZLLogFileManagerRef logFileManager)
    : ZLAbstractLogger(kLoggerName, std::make_shared<ZLLogFileFormatterDefault>()),
      logFileManager_(std::move(logFileManager)) {}

ZLFileLogger::~ZLFileLogger() {
    cancelTimer();
    closeHandle();
}

// On the logger's queue the field is read directly, since the logging queue may be waiting for
// that very delivery; other callers block until changes queued earlier are applied.
template <class T>
T ZLFileLogger::readSetting(const T& field) {
    if (isOnLoggerQueue()) return field;
    T value{};
    ZLLog::loggingQueue()->sync([&] { value = field; }, DispatchQueue::WhenCurrent::RunInline);
    return value;
}

// A queued step holds a strong reference, so the logger lives until the step has run;
// shared_from_this() needs a std::shared_ptr to own the logger already.
void ZLFileLogger::change(std::function<void(ZLFileLogger&)> step) {
    if (isOnLoggerQueue()) {
        step(*this);
        return;
    }
    auto self = std::static_pointer_cast<ZLFileLogger>(shared_from_this());
    ZLLog::loggingQueue()->async([self, step = std::move(step)] { step(*self); });
}

std::uint64_t ZLFileLogger::maximumFileSize() { return readSetting(maximumFileSize_); }

void ZLFileLogger::setMaximumFileSize(std::uint64_t maximumFileSize) {
    change([maximumFileSize](ZLFileLogger& logger) {
        logger.maximumFileSize_ = maximumFileSize;
        logger.maybeRollLogFileDueToSize();
    });
}

double ZLFileLogger::rollingFrequency() { return readSetting(rollingFrequency_); }

void ZLFileLogger::setRollingFrequency(double rollingFrequency) {
    change([rollingFrequency](ZLFileLogger& logger) {
        logger.rollingFrequency_ = rollingFrequency;
        logger.maybeRollLogFileDueToAge();
    });
}

void ZLFileLogger::rollLogFile() {
    auto self = std::static_pointer_cast<ZLFileLogger>(shared_from_this());
    ZLLog::loggingQueue()->async([self] { self->rollLogFileNow(); });
}

void ZLFileLogger::logMessage(const ZLLogMessage& message) {
    ZLLogText text = textFor(message);
    if (!text) return;
    std::string line = *text;
    if (!line.ends_with('\n')) line += '\n';
    int handle = currentLogFileHandle();
    if (handle < 0) return;
    // One write per line: a crash cuts at most the last line.
    (void)::write(handle, line.data(), line.size());
    // Tested after the write: with a limit of 1000 bytes, a file at 990 that takes a 30-byte line
    // ends at 1020 and is then rolled.
    maybeRollLogFileDueToSize();
}

ZLLogFileInfoRef ZLFileLogger::currentLogFileInfo() {
    if (currentLogFileInfo_) return currentLogFileInfo_;
    auto infos = logFileManager_->sortedLogFileInfos();
    if (!infos.empty() && !infos.front()->isArchived()) {
        const ZLLogFileInfoRef& newest = infos.front();
        if (newest->fileSize() >= maximumFileSize_ || newest->age() >= rollingFrequency_) {
            newest->setIsArchived(true);
            // Archiving may rename the file, so its path is read only afterwards.
            logFileManager_->didArchiveLogFile(newest->filePath());
        } else {
            currentLogFileInfo_ = newest;
        }
    }
    if (!currentLogFileInfo_) currentLogFileInfo_ = ZLLogFileInfo::logFileWithPath(logFileManager_->createNewLogFile());
    return currentLogFileInfo_;
}

int ZLFileLogger::currentLogFileHandle() {
    if (currentLogFileHandle_ >= 0) return currentLogFileHandle_;
    // Without O_CREAT the file must already exist, and without O_APPEND it is the seek to the end
    // below that keeps a resumed file's lines from being overwritten.
    int handle = ::open(currentLogFileInfo()->filePath().c_str(), O_WRONLY | O_CLOEXEC);
    if (handle < 0) return handle;
    // A file resumed from an older run may have been made readable to others.
    ::fchmod(handle, kLogFileMode);
    ::lseek(handle, 0, SEEK_END);
    currentLogFileHandle_ = handle;
    scheduleTimerToRollLogFileDueToAge();
    return handle;
}

void ZLFileLogger::maybeRollLogFileDueToSize() {
    if (currentLogFileHandle_ < 0) return;
    off_t offset = ::lseek(currentLogFileHandle_, 0, SEEK_CUR);
    // A failed lseek gives -1, which the cast would turn into a huge size and so a needless roll;
    // hence the sign test first.
    if (offset >= 0 && static_cast<std::uint64_t>(offset) >= maximumFileSize_) rollLogFileNow();
}

void ZLFileLogger::maybeRollLogFileDueToAge() {
    if (currentLogFileInfo_ && currentLogFileInfo_->age() >= rollingFrequency_) {
        rollLogFileNow();
    } else {
        scheduleTimerToRollLogFileDueToAge();
    }
}

void ZLFileLogger::scheduleTimerToRollLogFileDueToAge() {
    cancelTimer();
    if (!currentLogFileInfo_) return;
    std::weak_ptr<ZLAbstractLogger> weakSelf = weak_from_this();
    // A file one hour old under the default 86400 seconds waits 82800 more; one already past the
    // limit is checked without delay.
    double delay = rollingFrequency_ - currentLogFileInfo_->age();
    // Both closures hold the logger weakly, so a pending timer does not keep it alive.
    rollingTimer_ = RunLoop::main().performAfter(seconds(std::max(delay, 0.0)), [weakSelf] {
        ZLLog::loggingQueue()->async([weakSelf] {
            if (auto self = std::static_pointer_cast<ZLFileLogger>(weakSelf.lock())) self->maybeRollLogFileDueToAge();
        });
    });
}

void ZLFileLogger::rollLogFileNow() {
    closeHandle();
    if (!currentLogFileInfo_) return;
    currentLogFileInfo_->setIsArchived(true);
    logFileManager_->didRollAndArchiveLogFile(currentLogFileInfo_->filePath());
    currentLogFileInfo_.reset();
}

void ZLFileLogger::cancelTimer() {
    if (rollingTimer_) rollingTimer_->invalidate();
    rollingTimer_.reset();
}

void ZLFileLogger::closeHandle() {
    if (currentLogFileHandle_ < 0) return;
    ::fsync(currentLogFileHandle_);
    ::close(currentLogFileHandle_);
    currentLogFileHandle_ = -1;
}

}  // namespace velora::formats::log

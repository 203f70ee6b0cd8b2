#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/ArchiveRevision.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What an entry of the download queue (DownloadTask) and one of the upload
// queue (UploadTask) share: the thumbnail, the state flags, the progress,
// the transfer type, the content id the server gave and the local task id.
// Running: started, neither paused nor failed; waiting: not started. A new
// task waits, paused, with a fresh local task id. A task read back from an
// archive keeps "STARTED", "FAILED", "PROGRESSED" and the ids, and is always
// paused, never auto-paused, resumed or deleted. Every setter renews the
// archive revision, but that of the failure, which is not archived: a task
// read back learns it again when it fails again. Main thread.
class TransferTask : public Archivable {
public:
    // Why the task's last transfer failed, where the row can say more than
    // that it failed.
    enum class Failure { Other, OutOfSpace, FileGone };

    std::optional<std::uint64_t> archiveRevision() const override { return revision_.value(); }

    bool isRunning() const { return started_ && !paused_ && !failed_; }
    // Started, then paused or failed: it waits for a resume.
    bool isInterrupted() const { return started_ && (paused_ || failed_); }

    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); renew(); }
    bool isStarted() const { return started_; }
    void setStarted(bool value) { started_ = value; renew(); }
    bool isPaused() const { return paused_; }
    void setPaused(bool value) { paused_ = value; renew(); }
    bool isFailed() const { return failed_; }
    void setFailed(bool value) { failed_ = value; renew(); }
    bool isAutoPaused() const { return autoPaused_; }
    void setAutoPaused(bool value) { autoPaused_ = value; renew(); }
    bool isResumed() const { return resumed_; }
    void setResumed(bool value) { resumed_ = value; renew(); }
    bool isDeleted() const { return deleted_; }
    void setDeleted(bool value) { deleted_ = value; renew(); }
    float progressed() const { return progressed_; }
    void setProgressed(float value) { progressed_ = value; renew(); }
    float remained() const { return remained_; }
    void setRemained(float value) { remained_ = value; renew(); }
    float pausedProgress() const { return pausedProgress_; }
    void setPausedProgress(float value) { pausedProgress_ = value; renew(); }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; renew(); }
    const std::string& taskContentID() const { return taskContentID_; }
    void setTaskContentID(std::string value) { taskContentID_ = std::move(value); renew(); }
    const std::string& localTaskID() const { return localTaskID_; }
    void setLocalTaskID(std::string value) { localTaskID_ = std::move(value); renew(); }
    Failure failure() const { return failure_; }
    void setFailure(Failure value) { failure_ = value; }

protected:
    static constexpr const char* kTypeKey = "OPERATIONTYPE";
    static constexpr const char* kTaskContentIDKey = "TASKCONTENTID";
    static constexpr const char* kLocalTaskIDKey = "LOCALTASKID";

    TransferTask(UIImageRef thumbImage, std::int32_t type);
    explicit TransferTask(KeyedUnarchiver& coder);

    // "STARTED", "PAUSED", "FAILED" and "PROGRESSED", in that order.
    void encodeState(KeyedArchiver& coder) const;
    // For the fields of the subclasses.
    void renew() { revision_.renew(); }

private:
    UIImageRef thumbImage_;
    bool started_ = false;
    bool paused_ = true;
    bool failed_ = false;
    bool autoPaused_ = false;
    bool resumed_ = false;
    bool deleted_ = false;
    float progressed_ = 0;
    float remained_ = 0;
    float pausedProgress_ = 0;
    std::int32_t type_ = 0;
    std::string taskContentID_;
    std::string localTaskID_;
    Failure failure_ = Failure::Other;
    ArchiveRevision revision_;
};

}  // namespace velora::app

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One entry of the download queue: the file's address, its destination,
// its state flags and progress. Running: started, neither paused nor
// failed; waiting: not started. A task read back from an archive is always
// paused, keeps "STARTED", "FAILED" and "PROGRESSED", and is never
// auto-paused, resumed, deleted or finished. Only the download queue makes
// tasks; they belong to the main thread.
class DownloadTask : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "DownloadTask";

    DownloadTask(std::string downloadURL, std::string savedPath, std::int64_t contentSize, UIImageRef thumbImage,
                 std::int32_t downloadType, std::string MSDN, std::optional<std::string> imageUrl);
    explicit DownloadTask(KeyedUnarchiver& coder);

    // The text between "contentID=" and the address's last "&amp;"; empty
    // for an empty address or one without both in that order.
    static std::string contentIDFromURL(const std::string& address);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    bool isRunning() const { return started_ && !paused_ && !failed_; }

    const std::string& msMSDN() const { return msMSDN_; }
    void setMsMSDN(std::string value) { msMSDN_ = std::move(value); }
    const std::string& appName() const { return appName_; }
    void setAppName(std::string value) { appName_ = std::move(value); }
    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); }
    const std::string& downloadURL() const { return downloadURL_; }
    void setDownloadURL(std::string value) { downloadURL_ = std::move(value); }
    const std::string& savedPath() const { return savedPath_; }
    void setSavedPath(std::string value) { savedPath_ = std::move(value); }
    const std::string& saveFileName() const { return saveFileName_; }
    void setSaveFileName(std::string value) { saveFileName_ = std::move(value); }
    const std::string& contentID() const { return contentID_; }
    void setContentID(std::string value) { contentID_ = std::move(value); }
    std::int64_t contentSize() const { return contentSize_; }
    void setContentSize(std::int64_t value) { contentSize_ = value; }
    bool isStarted() const { return started_; }
    void setStarted(bool value) { started_ = value; }
    bool isPaused() const { return paused_; }
    void setPaused(bool value) { paused_ = value; }
    bool isFailed() const { return failed_; }
    void setFailed(bool value) { failed_ = value; }
    bool isAutoPaused() const { return autoPaused_; }
    void setAutoPaused(bool value) { autoPaused_ = value; }
    bool isResumed() const { return resumed_; }
    void setResumed(bool value) { resumed_ = value; }
    bool isDeleted() const { return deleted_; }
    void setDeleted(bool value) { deleted_ = value; }
    float progressed() const { return progressed_; }
    void setProgressed(float value) { progressed_ = value; }
    float remained() const { return remained_; }
    void setRemained(float value) { remained_ = value; }
    float pausedProgress() const { return pausedProgress_; }
    void setPausedProgress(float value) { pausedProgress_ = value; }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; }
    const std::string& taskContentID() const { return taskContentID_; }
    void setTaskContentID(std::string value) { taskContentID_ = std::move(value); }
    const std::string& downloaderTaskSyncToken() const { return downloaderTaskSyncToken_; }
    void setDownloaderTaskSyncToken(std::string value) { downloaderTaskSyncToken_ = std::move(value); }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> value) { imageUrl_ = std::move(value); }
    bool isFinished() const { return isFinished_; }
    void setIsFinished(bool value) { isFinished_ = value; }
    const std::string& localTaskID() const { return localTaskID_; }
    void setLocalTaskID(std::string value) { localTaskID_ = std::move(value); }

private:
    std::string msMSDN_;
    std::string appName_;
    UIImageRef thumbImage_;
    std::string downloadURL_;
    std::string savedPath_;
    std::string saveFileName_;
    std::string contentID_;
    std::int64_t contentSize_ = 0;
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
    std::string downloaderTaskSyncToken_;
    std::optional<std::string> imageUrl_;
    bool isFinished_ = false;
    std::string localTaskID_;
};

}  // namespace velora::app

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

// One file of the upload queue: the server's task id and address, the chunk
// position, the state flags and progress. A task read back from an archive
// is always paused, keeps "STARTED", "FAILED", "BEGINBYTES" and both
// progress values, is never auto-paused, resumed or deleted, and is no
// longer a first start (it resumes through a progress query). Only the
// upload queue makes tasks; they belong to the main thread.
class UploadTask : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "UploadTask";
    // Files larger than this go in parts of this size.
    static constexpr std::int64_t kChunkSize = 524288;

    UploadTask(std::string filePath, std::string contentName, std::int64_t fileSize, std::string taskID,
               std::string uploadURL, std::int64_t beginBytes, UIImageRef thumbImage, std::int32_t uploadType);
    explicit UploadTask(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    std::optional<std::uint64_t> archiveRevision() const override { return revision_.value(); }

    bool isRunning() const { return started_ && !paused_ && !failed_; }

    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); revision_.renew(); }
    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string value) { filePath_ = std::move(value); revision_.renew(); }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string value) { fileName_ = std::move(value); revision_.renew(); }
    const std::string& contentName() const { return contentName_; }
    void setContentName(std::string value) { contentName_ = std::move(value); revision_.renew(); }
    std::int64_t fileSize() const { return fileSize_; }
    void setFileSize(std::int64_t value) { fileSize_ = value; revision_.renew(); }
    const std::string& taskID() const { return taskID_; }
    void setTaskID(std::string value) { taskID_ = std::move(value); revision_.renew(); }
    const std::string& uploadURL() const { return uploadURL_; }
    void setUploadURL(std::string value) { uploadURL_ = std::move(value); revision_.renew(); }
    std::int64_t beginBytes() const { return beginBytes_; }
    void setBeginBytes(std::int64_t value) { beginBytes_ = value; revision_.renew(); }
    bool isStarted() const { return started_; }
    void setStarted(bool value) { started_ = value; revision_.renew(); }
    bool isFailed() const { return failed_; }
    void setFailed(bool value) { failed_ = value; revision_.renew(); }
    bool isPaused() const { return paused_; }
    void setPaused(bool value) { paused_ = value; revision_.renew(); }
    bool isFirstStart() const { return firstStart_; }
    void setFirstStart(bool value) { firstStart_ = value; revision_.renew(); }
    bool isAutoPaused() const { return autoPaused_; }
    void setAutoPaused(bool value) { autoPaused_ = value; revision_.renew(); }
    bool isResumed() const { return resumed_; }
    void setResumed(bool value) { resumed_ = value; revision_.renew(); }
    bool isDeleted() const { return deleted_; }
    void setDeleted(bool value) { deleted_ = value; revision_.renew(); }
    float progressed() const { return progressed_; }
    void setProgressed(float value) { progressed_ = value; revision_.renew(); }
    float remained() const { return remained_; }
    void setRemained(float value) { remained_ = value; revision_.renew(); }
    float pausedProgress() const { return pausedProgress_; }
    void setPausedProgress(float value) { pausedProgress_ = value; revision_.renew(); }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; revision_.renew(); }
    bool isMultiChunkTask() const { return multiChunkTask_; }
    void setMultiChunkTask(bool value) { multiChunkTask_ = value; revision_.renew(); }
    bool isMultiChunkFinished() const { return multiChunkFinished_; }
    void setMultiChunkFinished(bool value) { multiChunkFinished_ = value; revision_.renew(); }
    bool isOfflineTask() const { return offlineTask_; }
    void setOfflineTask(bool value) { offlineTask_ = value; revision_.renew(); }
    const std::string& systemUploadPhotosPath() const { return systemUploadPhotosPath_; }
    void setSystemUploadPhotosPath(std::string value) { systemUploadPhotosPath_ = std::move(value); revision_.renew(); }
    bool isBackUpTask() const { return isBackUpTask_; }
    void setIsBackUpTask(bool value) { isBackUpTask_ = value; revision_.renew(); }
    const std::string& parentCatalogID() const { return parentCatalogID_; }
    void setParentCatalogID(std::string value) { parentCatalogID_ = std::move(value); revision_.renew(); }
    float showProgressed() const { return showProgressed_; }
    void setShowProgressed(float value) { showProgressed_ = value; revision_.renew(); }
    const std::string& taskContentID() const { return taskContentID_; }
    void setTaskContentID(std::string value) { taskContentID_ = std::move(value); revision_.renew(); }
    const std::string& localTaskID() const { return localTaskID_; }
    void setLocalTaskID(std::string value) { localTaskID_ = std::move(value); revision_.renew(); }

private:
    UIImageRef thumbImage_;
    std::string filePath_;
    std::string fileName_;
    std::string contentName_;
    std::int64_t fileSize_ = 0;
    std::string taskID_;
    std::string uploadURL_;
    std::int64_t beginBytes_ = 0;
    bool started_ = false;
    bool failed_ = false;
    bool paused_ = true;
    bool firstStart_ = false;
    bool autoPaused_ = false;
    bool resumed_ = false;
    bool deleted_ = false;
    float progressed_ = 0;
    float remained_ = 0;
    float pausedProgress_ = 0;
    std::int32_t type_ = 0;
    bool multiChunkTask_ = false;
    bool multiChunkFinished_ = false;
    bool offlineTask_ = false;
    std::string systemUploadPhotosPath_;
    bool isBackUpTask_ = false;
    std::string parentCatalogID_;
    float showProgressed_ = 0;
    std::string taskContentID_;
    std::string localTaskID_;
    ArchiveRevision revision_;
};

}  // namespace velora::app

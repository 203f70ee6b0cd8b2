#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/session/transfers/TransferTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One file of the upload queue: the server's task id and address and the
// chunk position, besides what every transfer task has (TransferTask). A
// task read back from an archive keeps "BEGINBYTES" and both progress
// values, and is no longer a first start (it resumes through a progress
// query). Only the upload queue makes tasks; they belong to the main thread.
class UploadTask : public TransferTask {
public:
    static constexpr const char* kArchiveClassName = "UploadTask";
    // Files larger than this go in parts of this size.
    static constexpr std::int64_t kChunkSize = 524288;

    UploadTask(std::string filePath, std::string contentName, std::int64_t fileSize, std::string taskID,
               std::string uploadURL, std::int64_t beginBytes, UIImageRef thumbImage, std::int32_t uploadType);
    explicit UploadTask(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string value) { filePath_ = std::move(value); renew(); }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string value) { fileName_ = std::move(value); renew(); }
    const std::string& contentName() const { return contentName_; }
    void setContentName(std::string value) { contentName_ = std::move(value); renew(); }
    std::int64_t fileSize() const { return fileSize_; }
    void setFileSize(std::int64_t value) { fileSize_ = value; renew(); }
    const std::string& taskID() const { return taskID_; }
    void setTaskID(std::string value) { taskID_ = std::move(value); renew(); }
    const std::string& uploadURL() const { return uploadURL_; }
    void setUploadURL(std::string value) { uploadURL_ = std::move(value); renew(); }
    std::int64_t beginBytes() const { return beginBytes_; }
    void setBeginBytes(std::int64_t value) { beginBytes_ = value; renew(); }
    bool isFirstStart() const { return firstStart_; }
    void setFirstStart(bool value) { firstStart_ = value; renew(); }
    bool isMultiChunkTask() const { return multiChunkTask_; }
    void setMultiChunkTask(bool value) { multiChunkTask_ = value; renew(); }
    bool isMultiChunkFinished() const { return multiChunkFinished_; }
    void setMultiChunkFinished(bool value) { multiChunkFinished_ = value; renew(); }
    bool isOfflineTask() const { return offlineTask_; }
    void setOfflineTask(bool value) { offlineTask_ = value; renew(); }
    const std::string& systemUploadPhotosPath() const { return systemUploadPhotosPath_; }
    void setSystemUploadPhotosPath(std::string value) { systemUploadPhotosPath_ = std::move(value); renew(); }
    bool isBackUpTask() const { return isBackUpTask_; }
    void setIsBackUpTask(bool value) { isBackUpTask_ = value; renew(); }
    const std::string& parentCatalogID() const { return parentCatalogID_; }
    void setParentCatalogID(std::string value) { parentCatalogID_ = std::move(value); renew(); }
    float showProgressed() const { return showProgressed_; }
    void setShowProgressed(float value) { showProgressed_ = value; renew(); }

private:
    std::string filePath_;
    std::string fileName_;
    std::string contentName_;
    std::int64_t fileSize_ = 0;
    std::string taskID_;
    std::string uploadURL_;
    std::int64_t beginBytes_ = 0;
    bool firstStart_ = false;
    bool multiChunkTask_ = false;
    bool multiChunkFinished_ = false;
    bool offlineTask_ = false;
    std::string systemUploadPhotosPath_;
    bool isBackUpTask_ = false;
    std::string parentCatalogID_;
    float showProgressed_ = 0;
};

}  // namespace velora::app

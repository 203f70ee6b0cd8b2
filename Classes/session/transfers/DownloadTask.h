#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/session/transfers/TransferTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One entry of the download queue: the file's address and its destination,
// besides what every transfer task has (TransferTask). A task read back from
// an archive is never finished. Only the download queue makes tasks; they
// belong to the main thread.
class DownloadTask : public TransferTask {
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

    const std::string& msMSDN() const { return msMSDN_; }
    void setMsMSDN(std::string value) { msMSDN_ = std::move(value); renew(); }
    const std::string& appName() const { return appName_; }
    void setAppName(std::string value) { appName_ = std::move(value); renew(); }
    const std::string& downloadURL() const { return downloadURL_; }
    void setDownloadURL(std::string value) { downloadURL_ = std::move(value); renew(); }
    const std::string& savedPath() const { return savedPath_; }
    void setSavedPath(std::string value) { savedPath_ = std::move(value); renew(); }
    const std::string& saveFileName() const { return saveFileName_; }
    void setSaveFileName(std::string value) { saveFileName_ = std::move(value); renew(); }
    const std::string& contentID() const { return contentID_; }
    void setContentID(std::string value) { contentID_ = std::move(value); renew(); }
    std::int64_t contentSize() const { return contentSize_; }
    void setContentSize(std::int64_t value) { contentSize_ = value; renew(); }
    const std::string& downloaderTaskSyncToken() const { return downloaderTaskSyncToken_; }
    void setDownloaderTaskSyncToken(std::string value) { downloaderTaskSyncToken_ = std::move(value); renew(); }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> value) { imageUrl_ = std::move(value); renew(); }
    bool isFinished() const { return isFinished_; }
    void setIsFinished(bool value) { isFinished_ = value; renew(); }

private:
    std::string msMSDN_;
    std::string appName_;
    std::string downloadURL_;
    std::string savedPath_;
    std::string saveFileName_;
    std::string contentID_;
    std::int64_t contentSize_ = 0;
    std::string downloaderTaskSyncToken_;
    std::optional<std::string> imageUrl_;
    bool isFinished_ = false;
};

}  // namespace velora::app

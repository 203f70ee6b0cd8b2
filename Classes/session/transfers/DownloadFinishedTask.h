#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One line of the finished downloads: the file, its status text ("下载完成于"
// and the time) and its completion time. Every field is archived. Main thread.
class DownloadFinishedTask : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "DownloadFinishedTask";

    DownloadFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                         UIImageRef thumbImage, std::string filePath, std::int32_t filetype,
                         std::optional<std::string> imageUrl);
    explicit DownloadFinishedTask(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); }
    const std::string& saveFileName() const { return saveFileName_; }
    void setSaveFileName(std::string value) { saveFileName_ = std::move(value); }
    const std::string& status() const { return status_; }
    void setStatus(std::string value) { status_ = std::move(value); }
    const std::string& completionTime() const { return completionTime_; }
    void setCompletionTime(std::string value) { completionTime_ = std::move(value); }
    const std::string& saveFilePath() const { return saveFilePath_; }
    void setSaveFilePath(std::string value) { saveFilePath_ = std::move(value); }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> value) { imageUrl_ = std::move(value); }

private:
    UIImageRef thumbImage_;
    std::string saveFileName_;
    std::string status_;
    std::string completionTime_;
    std::string saveFilePath_;
    std::int32_t type_ = 0;
    std::optional<std::string> imageUrl_;
};

}  // namespace velora::app

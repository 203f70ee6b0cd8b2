#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/session/transfers/TransferFinishedTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One line of the finished downloads: the status text is "下载完成于" and the
// time; besides the line (TransferFinishedTask) it keeps the cloud
// thumbnail's address. Every field is archived. Main thread.
class DownloadFinishedTask : public TransferFinishedTask {
public:
    static constexpr const char* kArchiveClassName = "DownloadFinishedTask";

    DownloadFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                         UIImageRef thumbImage, std::string filePath, std::int32_t filetype,
                         std::optional<std::string> imageUrl);
    explicit DownloadFinishedTask(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> value) { imageUrl_ = std::move(value); renew(); }

private:
    std::optional<std::string> imageUrl_;
};

}  // namespace velora::app

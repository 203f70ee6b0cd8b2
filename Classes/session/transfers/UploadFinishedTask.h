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

// One line of the finished uploads, with the status and time texts the
// upload queue writes. Every field is archived. Main thread.
class UploadFinishedTask : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "UploadFinishedTask";

    UploadFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                       UIImageRef thumbImage, std::string filePath, std::int32_t filetype);
    explicit UploadFinishedTask(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    std::optional<std::uint64_t> archiveRevision() const override { return revision_.value(); }

    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); revision_.renew(); }
    const std::string& saveFileName() const { return saveFileName_; }
    void setSaveFileName(std::string value) { saveFileName_ = std::move(value); revision_.renew(); }
    const std::string& status() const { return status_; }
    void setStatus(std::string value) { status_ = std::move(value); revision_.renew(); }
    const std::string& completionTime() const { return completionTime_; }
    void setCompletionTime(std::string value) { completionTime_ = std::move(value); revision_.renew(); }
    const std::string& saveFilePath() const { return saveFilePath_; }
    void setSaveFilePath(std::string value) { saveFilePath_ = std::move(value); revision_.renew(); }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; revision_.renew(); }
    bool isBackUpTask() const { return isBackUpTask_; }
    void setIsBackUpTask(bool value) { isBackUpTask_ = value; revision_.renew(); }

private:
    UIImageRef thumbImage_;
    std::string saveFileName_;
    std::string status_;
    std::string completionTime_;
    std::string saveFilePath_;
    std::int32_t type_ = 0;
    bool isBackUpTask_ = false;
    ArchiveRevision revision_;
};

}  // namespace velora::app

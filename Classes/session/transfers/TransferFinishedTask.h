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

// What a line of the finished downloads (DownloadFinishedTask) and one of
// the finished uploads (UploadFinishedTask) share: the thumbnail, the file
// name shown, the status text, the completion time, the file's path and the
// transfer type, each archived under the same key in both. Every setter
// renews the archive revision. Main thread.
class TransferFinishedTask : public Archivable {
public:
    // The week-based year "YYYY", as the finished lists have always written it.
    static constexpr const char* kCompletionTimePattern = "YYYY-MM-dd HH:mm:ss";

    // The local time now in the completion-time pattern; one formatter per
    // thread serves every call.
    static std::string completionTimeNow();

    std::optional<std::uint64_t> archiveRevision() const override { return revision_.value(); }

    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); renew(); }
    const std::string& saveFileName() const { return saveFileName_; }
    void setSaveFileName(std::string value) { saveFileName_ = std::move(value); renew(); }
    const std::string& status() const { return status_; }
    void setStatus(std::string value) { status_ = std::move(value); renew(); }
    const std::string& completionTime() const { return completionTime_; }
    void setCompletionTime(std::string value) { completionTime_ = std::move(value); renew(); }
    const std::string& saveFilePath() const { return saveFilePath_; }
    void setSaveFilePath(std::string value) { saveFilePath_ = std::move(value); renew(); }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; renew(); }

protected:
    static constexpr const char* kFilePathKey = "SAVEFILEPATH";
    static constexpr const char* kTypeKey = "OPERATIONTYPE";

    TransferFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                         UIImageRef thumbImage, std::string filePath, std::int32_t type);
    explicit TransferFinishedTask(KeyedUnarchiver& coder);

    // "SAVEFILENAME", "STATUS" and "COMPLETIONTIME", which both write first.
    void encodeLine(KeyedArchiver& coder) const;
    // For the fields of the subclasses.
    void renew() { revision_.renew(); }

private:
    UIImageRef thumbImage_;
    std::string saveFileName_;
    std::string status_;
    std::string completionTime_;
    std::string saveFilePath_;
    std::int32_t type_ = 0;
    ArchiveRevision revision_;
};

}  // namespace velora::app

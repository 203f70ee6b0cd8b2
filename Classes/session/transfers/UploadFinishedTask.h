#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/session/transfers/TransferFinishedTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One line of the finished uploads, with the status and time texts the
// upload queue writes; besides the line (TransferFinishedTask) it tells
// whether the upload came from the automatic backup. Every field is
// archived. Main thread.
class UploadFinishedTask : public TransferFinishedTask {
public:
    static constexpr const char* kArchiveClassName = "UploadFinishedTask";

    UploadFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                       UIImageRef thumbImage, std::string filePath, std::int32_t filetype);
    explicit UploadFinishedTask(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    bool isBackUpTask() const { return isBackUpTask_; }
    void setIsBackUpTask(bool value) { isBackUpTask_ = value; renew(); }

private:
    bool isBackUpTask_ = false;
};

}  // namespace velora::app

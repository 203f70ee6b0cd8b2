/*
 * Builds, reads back and archives one line of the finished uploads. The fields shared with other
 * finished transfers pass through TransferFinishedTask, while this class adds the backup flag,
 * written and read under one key. A line built from its texts starts with that flag false until
 * setIsBackUpTask() is called.
 */
#include "Classes/session/transfers/UploadFinishedTask.h"

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kFinishedBackUpKey = "isBackUpTask";

// The initialiser runs for its side effect, registering the class under its archive name; nothing
// reads the constant itself.
[[maybe_unused]] const bool kUploadFinishedRegistered = [] {
    Archivable::registerClass<UploadFinishedTask>(UploadFinishedTask::kArchiveClassName);
    return true;
}();

}  // namespace

UploadFinishedTask::UploadFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                                       UIImageRef thumbImage, std::string filePath, std::int32_t filetype)
    : TransferFinishedTask(std::move(saveFileName), std::move(status), std::move(completionTime),
                           std::move(thumbImage), std::move(filePath), filetype) {}

UploadFinishedTask::UploadFinishedTask(KeyedUnarchiver& coder)
    : TransferFinishedTask(coder), isBackUpTask_(coder.decodeBoolForKey(kFinishedBackUpKey)) {}

void UploadFinishedTask::encodeWithCoder(KeyedArchiver& coder) const {
    encodeLine(coder);
    TransferRecordFields::encodeThumbnail(coder, thumbImage());
    coder.encodeInt32(type(), kTypeKey);
    TransferRecordFields::encodeText(coder, saveFilePath(), kFilePathKey);
    coder.encodeBool(isBackUpTask_, kFinishedBackUpKey);
}

}  // namespace velora::app

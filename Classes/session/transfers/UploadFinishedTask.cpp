#include "Classes/session/transfers/UploadFinishedTask.h"

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kFileNameKey = "SAVEFILENAME";
constexpr const char* kStatusKey = "STATUS";
constexpr const char* kTimeKey = "COMPLETIONTIME";
constexpr const char* kTypeKey = "OPERATIONTYPE";
constexpr const char* kFilePathKey = "SAVEFILEPATH";
constexpr const char* kBackUpKey = "isBackUpTask";

[[maybe_unused]] const bool kRegistered = [] {
    Archivable::registerClass<UploadFinishedTask>(UploadFinishedTask::kArchiveClassName);
    return true;
}();

}  // namespace

UploadFinishedTask::UploadFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                                       UIImageRef thumbImage, std::string filePath, std::int32_t filetype)
    : thumbImage_(std::move(thumbImage)),
      saveFileName_(std::move(saveFileName)),
      status_(std::move(status)),
      completionTime_(std::move(completionTime)),
      saveFilePath_(std::move(filePath)),
      type_(filetype) {}

UploadFinishedTask::UploadFinishedTask(KeyedUnarchiver& coder)
    : thumbImage_(TransferRecordFields::thumbnail(coder)),
      saveFileName_(TransferRecordFields::text(coder, kFileNameKey)),
      status_(TransferRecordFields::text(coder, kStatusKey)),
      completionTime_(TransferRecordFields::text(coder, kTimeKey)),
      saveFilePath_(TransferRecordFields::text(coder, kFilePathKey)),
      type_(coder.decodeInt32ForKey(kTypeKey)),
      isBackUpTask_(coder.decodeBoolForKey(kBackUpKey)) {}

void UploadFinishedTask::encodeWithCoder(KeyedArchiver& coder) const {
    TransferRecordFields::encodeText(coder, saveFileName_, kFileNameKey);
    TransferRecordFields::encodeText(coder, status_, kStatusKey);
    TransferRecordFields::encodeText(coder, completionTime_, kTimeKey);
    TransferRecordFields::encodeThumbnail(coder, thumbImage_);
    coder.encodeInt32(type_, kTypeKey);
    TransferRecordFields::encodeText(coder, saveFilePath_, kFilePathKey);
    coder.encodeBool(isBackUpTask_, kBackUpKey);
}

}  // namespace velora::app

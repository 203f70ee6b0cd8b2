/*
 * Adds one field, the optional image address, to the archived form of a finished transfer and
 * registers the class under its archive name. The constructor from values and the one from an
 * unarchiver both hand the shared fields to TransferFinishedTask. Encoding is split the same way:
 * the base writes its line, and the rest is written here.
 */
#include "Classes/session/transfers/DownloadFinishedTask.h"

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kFinishedImageUrlKey = "IMAGEURL";

// The initialiser runs for its side effect during static initialisation. Nothing reads the flag,
// hence maybe_unused.
[[maybe_unused]] const bool kDownloadFinishedRegistered = [] {
    Archivable::registerClass<DownloadFinishedTask>(DownloadFinishedTask::kArchiveClassName);
    return true;
}();

}  // namespace

DownloadFinishedTask::DownloadFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                                           UIImageRef thumbImage, std::string filePath, std::int32_t filetype,
                                           std::optional<std::string> imageUrl)
    : TransferFinishedTask(std::move(saveFileName), std::move(status), std::move(completionTime),
                           std::move(thumbImage), std::move(filePath), filetype),
      imageUrl_(std::move(imageUrl)) {}

// Uses the same key as encodeWithCoder; a change to one without the other would lose the address
// of entries already archived.
DownloadFinishedTask::DownloadFinishedTask(KeyedUnarchiver& coder)
    : TransferFinishedTask(coder), imageUrl_(TransferRecordFields::optionalText(coder, kFinishedImageUrlKey)) {}

void DownloadFinishedTask::encodeWithCoder(KeyedArchiver& coder) const {
    encodeLine(coder);
    TransferRecordFields::encodeText(coder, saveFilePath(), kFilePathKey);
    TransferRecordFields::encodeThumbnail(coder, thumbImage());
    coder.encodeInt32(type(), kTypeKey);
    TransferRecordFields::encodeText(coder, imageUrl_, kFinishedImageUrlKey);
}

}  // namespace velora::app

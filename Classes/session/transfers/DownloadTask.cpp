#include "Classes/session/transfers/DownloadTask.h"

#include <string_view>

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kMsMSDNKey = "MSMSDN";
constexpr const char* kURLKey = "DOWNLOADURL";
constexpr const char* kSavedPathKey = "SAVEDPATH";
constexpr const char* kContentIDKey = "CONTENTID";
constexpr const char* kFileNameKey = "SAVEFILENAME";
constexpr const char* kContentSizeKey = "CONTENTSIZE";
constexpr const char* kStartedKey = "STARTED";
constexpr const char* kPausedKey = "PAUSED";
constexpr const char* kFailedKey = "FAILED";
constexpr const char* kProgressedKey = "PROGRESSED";
constexpr const char* kTypeKey = "OPERATIONTYPE";
constexpr const char* kTaskContentIDKey = "TASKCONTENTID";
constexpr const char* kSyncTokenKey = "DOWNLOADERTASKSYNCTOKEN";
constexpr const char* kLocalTaskIDKey = "LOCALTASKID";
constexpr const char* kImageUrlKey = "IMAGEURL";

constexpr std::string_view kContentIDMark = "contentID=";
constexpr std::string_view kSeparatorMark = "&amp;";

[[maybe_unused]] const bool kRegistered = [] {
    Archivable::registerClass<DownloadTask>(DownloadTask::kArchiveClassName);
    return true;
}();

}  // namespace

DownloadTask::DownloadTask(std::string downloadURL, std::string savedPath, std::int64_t contentSize,
                           UIImageRef thumbImage, std::int32_t downloadType, std::string MSDN,
                           std::optional<std::string> imageUrl)
    : msMSDN_(std::move(MSDN)),
      appName_(DownloaderInfo::kAppName),
      thumbImage_(std::move(thumbImage)),
      downloadURL_(std::move(downloadURL)),
      savedPath_(std::move(savedPath)),
      saveFileName_(TransferRecordFields::fileName(savedPath_)),
      contentID_(contentIDFromURL(downloadURL_)),
      contentSize_(contentSize),
      type_(downloadType),
      downloaderTaskSyncToken_(DownloaderInfo::kSyncToken),
      imageUrl_(std::move(imageUrl)),
      localTaskID_(TransferRecordFields::newLocalTaskID()) {}

DownloadTask::DownloadTask(KeyedUnarchiver& coder)
    : msMSDN_(TransferRecordFields::text(coder, kMsMSDNKey)),
      appName_(DownloaderInfo::kAppName),
      downloadURL_(TransferRecordFields::text(coder, kURLKey)),
      savedPath_(TransferRecordFields::text(coder, kSavedPathKey)),
      saveFileName_(TransferRecordFields::text(coder, kFileNameKey)),
      contentID_(TransferRecordFields::text(coder, kContentIDKey)),
      contentSize_(coder.decodeInt64ForKey(kContentSizeKey)),
      started_(coder.decodeBoolForKey(kStartedKey)),
      failed_(coder.decodeBoolForKey(kFailedKey)),
      progressed_(coder.decodeFloatForKey(kProgressedKey)),
      type_(coder.decodeInt32ForKey(kTypeKey)),
      taskContentID_(TransferRecordFields::text(coder, kTaskContentIDKey)),
      downloaderTaskSyncToken_(TransferRecordFields::text(coder, kSyncTokenKey)),
      imageUrl_(TransferRecordFields::optionalText(coder, kImageUrlKey)),
      localTaskID_(TransferRecordFields::text(coder, kLocalTaskIDKey)) {
    thumbImage_ = TransferRecordFields::thumbnail(coder);
}

std::string DownloadTask::contentIDFromURL(const std::string& address) {
    const auto mark = address.find(kContentIDMark);
    const auto separator = address.rfind(kSeparatorMark);
    if (mark == std::string::npos || separator == std::string::npos) return {};
    const auto begin = mark + kContentIDMark.size();
    if (separator < begin) return {};
    return address.substr(begin, separator - begin);
}

void DownloadTask::encodeWithCoder(KeyedArchiver& coder) const {
    TransferRecordFields::encodeText(coder, msMSDN_, kMsMSDNKey);
    TransferRecordFields::encodeText(coder, downloadURL_, kURLKey);
    TransferRecordFields::encodeText(coder, savedPath_, kSavedPathKey);
    TransferRecordFields::encodeText(coder, contentID_, kContentIDKey);
    TransferRecordFields::encodeText(coder, saveFileName_, kFileNameKey);
    coder.encodeInt64(contentSize_, kContentSizeKey);
    coder.encodeBool(started_, kStartedKey);
    coder.encodeBool(paused_, kPausedKey);
    coder.encodeBool(failed_, kFailedKey);
    coder.encodeFloat(progressed_, kProgressedKey);
    coder.encodeInt32(type_, kTypeKey);
    TransferRecordFields::encodeThumbnail(coder, thumbImage_);
    TransferRecordFields::encodeText(coder, taskContentID_, kTaskContentIDKey);
    TransferRecordFields::encodeText(coder, downloaderTaskSyncToken_, kSyncTokenKey);
    TransferRecordFields::encodeText(coder, localTaskID_, kLocalTaskIDKey);
    TransferRecordFields::encodeText(coder, imageUrl_, kImageUrlKey);
}

}  // namespace velora::app

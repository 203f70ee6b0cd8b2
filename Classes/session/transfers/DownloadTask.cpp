/*
 * Builds a download task either from a fresh server address or from an archive, and writes it back
 * under the same keys. A new task derives its file name from the saved path and its content id
 * from the address, while a restored one takes both as they were stored. The content id matters
 * beyond this class, since the queue matches replies and transfer callbacks to tasks by it.
 */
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
constexpr const char* kSyncTokenKey = "DOWNLOADERTASKSYNCTOKEN";
constexpr const char* kImageUrlKey = "IMAGEURL";

constexpr std::string_view kContentIDMark = "contentID=";
constexpr std::string_view kSeparatorMark = "&amp;";

[[maybe_unused]] const bool kDownloadTaskRegistered = [] {
    Archivable::registerClass<DownloadTask>(DownloadTask::kArchiveClassName);
    return true;
}();

}  // namespace

// The file name and content id are computed from the members, not from the parameters, which have
// been moved from by then. This relies on savedPath_ and downloadURL_ being declared before
// saveFileName_ and contentID_ in the class.
DownloadTask::DownloadTask(std::string downloadURL, std::string savedPath, std::int64_t contentSize,
                           UIImageRef thumbImage, std::int32_t downloadType, std::string MSDN,
                           std::optional<std::string> imageUrl)
    : TransferTask(std::move(thumbImage), downloadType),
      msMSDN_(std::move(MSDN)),
      appName_(DownloaderInfo::kAppName),
      downloadURL_(std::move(downloadURL)),
      savedPath_(std::move(savedPath)),
      saveFileName_(TransferRecordFields::fileName(savedPath_)),
      contentID_(contentIDFromURL(downloadURL_)),
      contentSize_(contentSize),
      downloaderTaskSyncToken_(DownloaderInfo::kSyncToken),
      imageUrl_(std::move(imageUrl)) {}

// The application name is not archived, so a value given to setAppName lasts only as long as the
// object.
DownloadTask::DownloadTask(KeyedUnarchiver& coder)
    : TransferTask(coder),
      msMSDN_(TransferRecordFields::text(coder, kMsMSDNKey)),
      appName_(DownloaderInfo::kAppName),
      downloadURL_(TransferRecordFields::text(coder, kURLKey)),
      savedPath_(TransferRecordFields::text(coder, kSavedPathKey)),
      saveFileName_(TransferRecordFields::text(coder, kFileNameKey)),
      contentID_(TransferRecordFields::text(coder, kContentIDKey)),
      contentSize_(coder.decodeInt64ForKey(kContentSizeKey)),
      downloaderTaskSyncToken_(TransferRecordFields::text(coder, kSyncTokenKey)),
      imageUrl_(TransferRecordFields::optionalText(coder, kImageUrlKey)) {}

std::string DownloadTask::contentIDFromURL(const std::string& address) {
    const auto mark = address.find(kContentIDMark);
    // Searches from the end, so an id runs up to the last separator: "contentID=abc&amp;t=1" gives
    // "abc", but "contentID=abc&amp;t=1&amp;u=2" gives "abc&amp;t=1".
    const auto separator = address.rfind(kSeparatorMark);
    if (mark == std::string::npos || separator == std::string::npos) return {};
    const auto begin = mark + kContentIDMark.size();
    // When the only separator stands before the mark, the unsigned length below would wrap round
    // and substr would return the whole rest of the address.
    if (separator < begin) return {};
    return address.substr(begin, separator - begin);
}

// Type, thumbnail, task content id and local task id belong to the base class but are written
// here, with encodeState adding the base's state. The finished flag is left out, so a restored
// task starts with its default of false.
void DownloadTask::encodeWithCoder(KeyedArchiver& coder) const {
    TransferRecordFields::encodeText(coder, msMSDN_, kMsMSDNKey);
    TransferRecordFields::encodeText(coder, downloadURL_, kURLKey);
    TransferRecordFields::encodeText(coder, savedPath_, kSavedPathKey);
    TransferRecordFields::encodeText(coder, contentID_, kContentIDKey);
    TransferRecordFields::encodeText(coder, saveFileName_, kFileNameKey);
    coder.encodeInt64(contentSize_, kContentSizeKey);
    encodeState(coder);
    coder.encodeInt32(type(), kTypeKey);
    TransferRecordFields::encodeThumbnail(coder, thumbImage());
    TransferRecordFields::encodeText(coder, taskContentID(), kTaskContentIDKey);
    TransferRecordFields::encodeText(coder, downloaderTaskSyncToken_, kSyncTokenKey);
    TransferRecordFields::encodeText(coder, localTaskID(), kLocalTaskIDKey);
    TransferRecordFields::encodeText(coder, imageUrl_, kImageUrlKey);
}

}  // namespace velora::app

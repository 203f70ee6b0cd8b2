/*
 * Builds an upload task, either from a registered file's values or from an archive, and writes it
 * back. The fields of the upload itself are handled here, while those shared with other transfers
 * sit in TransferTask and are reached through its accessors and encodeState(). The new-task
 * constructor marks the task as not yet started; that mark is not archived. Both directions use
 * the same key constants, so a task read back continues with the byte position and server address
 * it was saved with.
 */
#include "Classes/session/transfers/UploadTask.h"

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Keys of the archive format, which must stay as they are for saved tasks to be read. Case
// matters: the parent folder is "parentCatalogID" here but "PARENTCATALOGID" in an UploadInfo, so
// the constants of the two classes cannot be swapped.
constexpr const char* kTaskParentKey = "parentCatalogID";
constexpr const char* kTaskBackUpKey = "isBackUpTask";
constexpr const char* kTaskFilePathKey = "FILEPATH";
constexpr const char* kTaskFileNameKey = "FILENAME";
constexpr const char* kTaskContentNameKey = "CONTENTNAME";
constexpr const char* kFileSizeKey = "FILESIZE";
constexpr const char* kTaskIDKey = "TASKID";
constexpr const char* kUploadURLKey = "UPLOADURL";
constexpr const char* kBeginBytesKey = "BEGINBYTES";
constexpr const char* kShowProgressedKey = "ShowProgressed";
constexpr const char* kMultiChunkKey = "MULTICHUNKTASK";
constexpr const char* kMultiChunkFinishedKey = "MULTICHUNKFINISHED";
constexpr const char* kOfflineKey = "OFFLINETASK";
constexpr const char* kTaskPhotosPathKey = "SYSTEMUPLOADPHOTOSPATH";

// The lambda is called once during static initialisation, which ties the archive name to this
// class; the value it returns serves only to make that call possible.
[[maybe_unused]] const bool kUploadTaskRegistered = [] {
    Archivable::registerClass<UploadTask>(UploadTask::kArchiveClassName);
    return true;
}();

}  // namespace

// The name is derived from the member filePath_, because the parameter has already been moved
// from. Members are initialised in the order they are declared, so filePath_ must stay declared
// before fileName_.
UploadTask::UploadTask(std::string filePath, std::string contentName, std::int64_t fileSize, std::string taskID,
                       std::string uploadURL, std::int64_t beginBytes, UIImageRef thumbImage, std::int32_t uploadType)
    : TransferTask(std::move(thumbImage), uploadType),
      filePath_(std::move(filePath)),
      fileName_(TransferRecordFields::fileName(filePath_)),
      contentName_(std::move(contentName)),
      fileSize_(fileSize),
      taskID_(std::move(taskID)),
      uploadURL_(std::move(uploadURL)),
      beginBytes_(beginBytes),
      firstStart_(true) {}

// This list reads the upload's own fields only; the type, state, thumbnail, content id and local
// task id that encodeWithCoder() also writes are left to the TransferTask constructor. The file
// name comes from the archive and is not derived from the path again.
UploadTask::UploadTask(KeyedUnarchiver& coder)
    : TransferTask(coder),
      filePath_(TransferRecordFields::text(coder, kTaskFilePathKey)),
      fileName_(TransferRecordFields::text(coder, kTaskFileNameKey)),
      contentName_(TransferRecordFields::text(coder, kTaskContentNameKey)),
      fileSize_(coder.decodeInt64ForKey(kFileSizeKey)),
      taskID_(TransferRecordFields::text(coder, kTaskIDKey)),
      uploadURL_(TransferRecordFields::text(coder, kUploadURLKey)),
      beginBytes_(coder.decodeInt64ForKey(kBeginBytesKey)),
      multiChunkTask_(coder.decodeBoolForKey(kMultiChunkKey)),
      multiChunkFinished_(coder.decodeBoolForKey(kMultiChunkFinishedKey)),
      offlineTask_(coder.decodeBoolForKey(kOfflineKey)),
      systemUploadPhotosPath_(TransferRecordFields::text(coder, kTaskPhotosPathKey)),
      isBackUpTask_(coder.decodeBoolForKey(kTaskBackUpKey)),
      parentCatalogID_(TransferRecordFields::text(coder, kTaskParentKey)),
      showProgressed_(coder.decodeFloatForKey(kShowProgressedKey)) {}

// Writes the shared fields and the upload's own fields together, with no call to an
// encodeWithCoder() of the base. A field added to TransferTask is therefore saved only if
// encodeState() or a line here covers it.
void UploadTask::encodeWithCoder(KeyedArchiver& coder) const {
    TransferRecordFields::encodeText(coder, parentCatalogID_, kTaskParentKey);
    coder.encodeBool(isBackUpTask_, kTaskBackUpKey);
    TransferRecordFields::encodeText(coder, filePath_, kTaskFilePathKey);
    TransferRecordFields::encodeText(coder, fileName_, kTaskFileNameKey);
    TransferRecordFields::encodeText(coder, contentName_, kTaskContentNameKey);
    coder.encodeInt64(fileSize_, kFileSizeKey);
    TransferRecordFields::encodeText(coder, taskID_, kTaskIDKey);
    TransferRecordFields::encodeText(coder, uploadURL_, kUploadURLKey);
    coder.encodeInt64(beginBytes_, kBeginBytesKey);
    encodeState(coder);
    // Archived as a float, so it must be read with decodeFloatForKey(); the sizes and byte
    // positions use 64-bit integers, which keeps files above 2 GB exact.
    coder.encodeFloat(showProgressed_, kShowProgressedKey);
    coder.encodeInt32(type(), kTypeKey);
    coder.encodeBool(multiChunkTask_, kMultiChunkKey);
    coder.encodeBool(multiChunkFinished_, kMultiChunkFinishedKey);
    coder.encodeBool(offlineTask_, kOfflineKey);
    TransferRecordFields::encodeThumbnail(coder, thumbImage());
    TransferRecordFields::encodeText(coder, taskContentID(), kTaskContentIDKey);
    TransferRecordFields::encodeText(coder, systemUploadPhotosPath_, kTaskPhotosPathKey);
    TransferRecordFields::encodeText(coder, localTaskID(), kLocalTaskIDKey);
}

}  // namespace velora::app

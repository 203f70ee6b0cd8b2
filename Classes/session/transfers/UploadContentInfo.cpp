/*
 * Describes one file to upload by path, name and description, and carries these three texts
 * through the archive. The size is not stored but read from the disk on demand.
 */
#include "Classes/session/transfers/UploadContentInfo.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kFilePathKey = "FILEPATH";
constexpr const char* kContentNameKey = "CONTENTNAME";
constexpr const char* kContentDescKey = "CONTENTDESC";

// Runs during static initialisation, so that the class is registered under its archive name before
// main code unarchives anything; the constant exists only to trigger the call.
[[maybe_unused]] const bool kUploadContentRegistered = [] {
    Archivable::registerClass<UploadContentInfo>(UploadContentInfo::kArchiveClassName);
    return true;
}();

}  // namespace

UploadContentInfo::UploadContentInfo(std::string filePath, std::string contentName, std::string contentDesc)
    : filePath_(std::move(filePath)), contentName_(std::move(contentName)), contentDesc_(std::move(contentDesc)) {}

UploadContentInfo::UploadContentInfo(KeyedUnarchiver& coder)
    : filePath_(TransferRecordFields::text(coder, kFilePathKey)),
      contentName_(TransferRecordFields::text(coder, kContentNameKey)),
      contentDesc_(TransferRecordFields::text(coder, kContentDescKey)) {}

// Gives 0 for a missing file, a directory or an unreadable size, so 0 does not prove that the file
// is empty.
std::int64_t UploadContentInfo::contentSize() const {
    bool isDirectory = false;
    if (!FileManager::defaultManager().fileExists(filePath_, isDirectory) || isDirectory) return 0;
    return static_cast<std::int64_t>(FileManager::defaultManager().fileSize(filePath_).value_or(0));
}

// The keys must match those the unarchiving constructor reads; a new field needs both places.
void UploadContentInfo::encodeWithCoder(KeyedArchiver& coder) const {
    TransferRecordFields::encodeText(coder, filePath_, kFilePathKey);
    TransferRecordFields::encodeText(coder, contentName_, kContentNameKey);
    TransferRecordFields::encodeText(coder, contentDesc_, kContentDescKey);
}

}  // namespace velora::app

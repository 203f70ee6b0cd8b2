/*
 * Builds, archives and restores one download request. The two public constructors that take plain
 * values delegate to a private one for the common fields, then add either a thumbnail image or a
 * thumbnail address. The decoding constructor and encodeWithCoder() mirror each other through the
 * key constants below, so renaming a key keeps the two in step but leaves archives already on the
 * device unmatched. downloaderInfoDict() turns the current fields into the request dictionary
 * without changing them.
 */
#include "Classes/session/transfers/DownloaderInfo.h"

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kInfoSavedPathKey = "SAVEDPATH";
constexpr const char* kInfoMsMSDNKey = "MSMSDN";
constexpr const char* kInfoOwnerKey = "OWNERMSDNID";
constexpr const char* kInfoContentIDKey = "CONTENTID";
constexpr const char* kAppNameKey = "APPNAME";
constexpr const char* kInfoFileNameKey = "SAVEFILENAME";
constexpr const char* kInfoContentSizeKey = "CONTENTSIZE";
constexpr const char* kInfoTypeKey = "OPERATIONTYPE";

// The lambda runs during static initialization for its side effect, tying the archive class name
// to this type. Nothing reads the constant itself, hence maybe_unused.
[[maybe_unused]] const bool kDownloaderInfoRegistered = [] {
    Archivable::registerClass<DownloaderInfo>(DownloaderInfo::kArchiveClassName);
    return true;
}();

}  // namespace

// Members initialize in the order the class declares them, and two steps rely on it: msMSDN_
// copies ownerMSDN before ownerMSDNID_ moves it away, and saveFileName_ is cut from the member
// savedPath_, which must be filled by then. A path "/docs/a.txt" gives the name "a.txt".
DownloaderInfo::DownloaderInfo(std::string savedPath, std::string ownerMSDN, std::string contentID,
                               std::int64_t contentSize, std::int32_t downloadType)
    : msMSDN_(ownerMSDN),
      contentID_(std::move(contentID)),
      ownerMSDNID_(std::move(ownerMSDN)),
      savedPath_(std::move(savedPath)),
      saveFileName_(TransferRecordFields::fileName(savedPath_)),
      contentSize_(contentSize),
      type_(downloadType) {}

DownloaderInfo::DownloaderInfo(std::string savedPath, std::string ownerMSDN, std::string contentID,
                               std::int64_t contentSize, UIImageRef thumbImage, std::int32_t downloadType)
    : DownloaderInfo(std::move(savedPath), std::move(ownerMSDN), std::move(contentID), contentSize, downloadType) {
    thumbImage_ = std::move(thumbImage);
}

DownloaderInfo::DownloaderInfo(std::string savedPath, std::string ownerMSDN, std::string contentID,
                               std::int64_t contentSize, std::optional<std::string> thumbImageUrl,
                               std::int32_t downloadType)
    : DownloaderInfo(std::move(savedPath), std::move(ownerMSDN), std::move(contentID), contentSize, downloadType) {
    imageUrl_ = std::move(thumbImageUrl);
}

// The archived text replaces the in-class default of appName_ here, so a request keeps the name it
// was saved with.
DownloaderInfo::DownloaderInfo(KeyedUnarchiver& coder)
    : msMSDN_(TransferRecordFields::text(coder, kInfoMsMSDNKey)),
      appName_(TransferRecordFields::text(coder, kAppNameKey)),
      contentID_(TransferRecordFields::text(coder, kInfoContentIDKey)),
      ownerMSDNID_(TransferRecordFields::text(coder, kInfoOwnerKey)),
      savedPath_(TransferRecordFields::text(coder, kInfoSavedPathKey)),
      saveFileName_(TransferRecordFields::text(coder, kInfoFileNameKey)),
      contentSize_(coder.decodeInt64ForKey(kInfoContentSizeKey)),
      type_(coder.decodeInt32ForKey(kInfoTypeKey)) {
    thumbImage_ = TransferRecordFields::thumbnail(coder);
}

DictRef DownloaderInfo::downloaderInfoDict() const {
    DictRef dict = Dict::make({{"MSISDN", msMSDN_}, {"appName", appName_}, {"contentID", contentID_},
                               {"ownerMSISDN", ownerMSDNID_}});
    // Without a catalog the key is left out altogether rather than sent with an empty value.
    if (entryShareCatalogID_) dict->set("entryShareCatalogID", *entryShareCatalogID_);
    dict->set("savedPath", savedPath_);
    // Goes out as decimal text, so a size of 1048576 becomes "1048576"; the archive keeps the
    // integer.
    dict->set("contentSize", std::to_string(contentSize_));
    dict->set("operation", "0");
    dict->set("fileVersion", downloaderSyncToken_);
    return dict;
}

void DownloaderInfo::encodeWithCoder(KeyedArchiver& coder) const {
    TransferRecordFields::encodeText(coder, savedPath_, kInfoSavedPathKey);
    TransferRecordFields::encodeText(coder, msMSDN_, kInfoMsMSDNKey);
    TransferRecordFields::encodeText(coder, ownerMSDNID_, kInfoOwnerKey);
    TransferRecordFields::encodeText(coder, contentID_, kInfoContentIDKey);
    TransferRecordFields::encodeText(coder, appName_, kAppNameKey);
    TransferRecordFields::encodeText(coder, saveFileName_, kInfoFileNameKey);
    // The integer widths have to match the decode calls in the constructor.
    coder.encodeInt64(contentSize_, kInfoContentSizeKey);
    coder.encodeInt32(type_, kInfoTypeKey);
    TransferRecordFields::encodeThumbnail(coder, thumbImage_);
}

}  // namespace velora::app

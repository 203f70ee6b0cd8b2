/*
 * Holds an upload request with its files, archives it, and turns it into the dictionary that
 * registers the upload. Files are added first; filePaths() then gives the paths to digest, and
 * uploadInfoDict() takes the digests back and pairs them with the files by position. The file list
 * must therefore stay the same between those two calls. Changes to the request or to one of its
 * files show in archiveRevision(), which looks at both.
 */
#include "Classes/session/transfers/UploadInfo.h"

#include <algorithm>

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// These texts are the archive's format: a changed key would leave the field unread in requests
// archived before. They also differ from the keys of the request dictionary, such as "OWNERMSISDN"
// here and "ownerMSISDN" there.
constexpr const char* kBackUpKey = "isBackUpTask";
constexpr const char* kOwnerKey = "OWNERMSISDN";
constexpr const char* kContentsKey = "UPLOADCONTENTINFOS";
constexpr const char* kNewCatalogKey = "CLOUDNEWCATALOGNAME";
constexpr const char* kParentKey = "PARENTCATALOGID";
constexpr const char* kTypeKey = "OPERATIONTYPE";
// The format writes the photo address twice; it is read back from kPhotosPathKey.
constexpr const char* kLegacyPhotosPathKey = "SYSTEMUPLOADCONTENTINFOS";
constexpr const char* kSpecialKey = "ISSPECIALTASK";
constexpr const char* kPhotosPathKey = "UPLOADINFOSYSTEMPHOTOSPATH";
constexpr const char* kUpdateContentIDKey = "UPDATECONTENTID";

// Registers the class under its archive name during static initialisation, before any request
// needs to be read back by that name.
[[maybe_unused]] const bool kUploadInfoRegistered = [] {
    Archivable::registerClass<UploadInfo>(UploadInfo::kArchiveClassName);
    return true;
}();

ArrayRef textList(const std::vector<std::string>& texts) {
    ArrayRef list = Array::make();
    for (const auto& text : texts) list->push(Value(text));
    return list;
}

}  // namespace

UploadInfo::UploadInfo(std::string MSDN, const std::optional<std::string>& newCatalogName,
                       const std::optional<std::string>& parentCatalongID, UIImageRef thumbImage,
                       std::int32_t uploadType)
    : ownerMSISDN_(std::move(MSDN)),
      cloudNewCatalogName_(newCatalogName.value_or(std::string())),
      parentCatalogID_(parentCatalongID.value_or(std::string())),
      thumbImage_(std::move(thumbImage)),
      type_(uploadType) {}

// Mirrors encodeWithCoder() key by key. The revision is not part of the archive, so a request read
// back starts with a new one.
UploadInfo::UploadInfo(KeyedUnarchiver& coder)
    : ownerMSISDN_(TransferRecordFields::text(coder, kOwnerKey)),
      uploadContentInfos_(TransferRecordFields::records<UploadContentInfo>(coder, kContentsKey)),
      cloudNewCatalogName_(TransferRecordFields::text(coder, kNewCatalogKey)),
      parentCatalogID_(TransferRecordFields::text(coder, kParentKey)),
      thumbImage_(TransferRecordFields::thumbnail(coder)),
      type_(coder.decodeInt32ForKey(kTypeKey)),
      isSpecialTask_(coder.decodeBoolForKey(kSpecialKey)),
      uploadInfoSystemPhotosPath_(TransferRecordFields::text(coder, kPhotosPathKey)),
      updateContentID_(TransferRecordFields::text(coder, kUpdateContentIDKey)),
      isBackUpTask_(coder.decodeBoolForKey(kBackUpKey)) {}

void UploadInfo::addUploadConent(std::shared_ptr<UploadContentInfo> content) {
    uploadContentInfos_.push_back(std::move(content));
    revision_.renew();
}

// Revisions only grow, so a change to one of the files shows as a new highest.
std::optional<std::uint64_t> UploadInfo::archiveRevision() const {
    // With an own revision of 7 and files at 5 and 9 the answer is 9. An empty file pointer is
    // passed over, and a file that reports no revision leaves the highest so far as it is.
    std::uint64_t revision = revision_.value();
    for (const auto& content : uploadContentInfos_) {
        if (content) revision = std::max(revision, content->archiveRevision().value_or(revision));
    }
    return revision;
}

// Each call asks every file for its size again, so the total can change between calls without any
// setter being used. A file that is gone adds 0.
std::int64_t UploadInfo::totalSize() const {
    std::int64_t total = 0;
    for (const auto& content : uploadContentInfos_) total += content->contentSize();
    return total;
}

// Names need not be unique: the first file in list order wins, and the comparison is exact,
// including case.
std::optional<std::string> UploadInfo::filePathMatchContentName(const std::string& name) const {
    for (const auto& content : uploadContentInfos_) {
        if (content->contentName() == name) return content->filePath();
    }
    return std::nullopt;
}

std::vector<std::string> UploadInfo::filePaths() const {
    std::vector<std::string> paths;
    for (const auto& content : uploadContentInfos_) paths.push_back(content->filePath());
    return paths;
}

// Builds one entry of "uploadContentList". The size is read from the file at this moment, not
// taken from when the request was made.
DictRef UploadInfo::fileDict(const UploadContentInfo& content, const std::string& md5Digest) {
    DictRef file = Dict::make(
        {{"md5Digest", md5Digest},
         {"filePath", content.filePath()},
         {"contentName", content.contentName()},
         {"contentSize", static_cast<std::uint64_t>(content.contentSize())},
         {"contentDesc", content.contentDesc()}});
    // The key is left out when there is no tag list at all; a list that is present but empty is
    // sent as an empty array.
    if (const auto& tags = content.contentTagList()) {
        file->set("contentTAGList", textList(*tags));
    }
    file->set("comlexFlag", content.comlexFlag());
    // The flag itself is sent either way, but the id and the resources go along only when it is 1.
    // With a flag of 0 they are left out even if they were set.
    if (content.comlexFlag() == 1) {
        if (const auto& complexID = content.comlexCID()) file->set("comlexCID", *complexID);
        if (const auto& resources = content.resID()) file->set("resCID", textList(*resources));
    }
    file->set("updateContentID", std::string());
    file->set("FileVersion", kFileVersion);
    return file;
}

// Sizes are read twice per file, once for its own entry and once more for "totalSize". An empty
// request gives a count and total of 0 and an empty list.
DictRef UploadInfo::uploadInfoDict(const Digests& md5Digests) const {
    ArrayRef files = Array::make();
    for (std::size_t index = 0; index < uploadContentInfos_.size(); ++index) {
        // With two files and one digest, index 1 is past the end and the second file gets
        // kUnreadableMd5. Digests beyond the last file are ignored. The reference binds to a
        // temporary string, which lives until the end of this pass.
        const std::string& digest = index < md5Digests.size() ? md5Digests[index] : std::string(kUnreadableMd5);
        files->push(Value(fileDict(*uploadContentInfos_[index], digest)));
    }
    return Dict::make({{"ownerMSISDN", ownerMSISDN_},
                       {"fileCount", static_cast<std::uint64_t>(fileCount())},
                       {"totalSize", static_cast<std::uint64_t>(totalSize())},
                       {"newCatalogName", cloudNewCatalogName_},
                       {"parentCatalogID", parentCatalogID_},
                       {"uploadContentList", files}});
}

// Each key written here must keep its counterpart in the constructor that takes a coder; a new
// field needs a line in both, and its setter must renew the revision.
void UploadInfo::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeBool(isBackUpTask_, kBackUpKey);
    TransferRecordFields::encodeText(coder, ownerMSISDN_, kOwnerKey);
    coder.encodeObject(Value(TransferRecordFields::listOf(uploadContentInfos_)), kContentsKey);
    TransferRecordFields::encodeText(coder, cloudNewCatalogName_, kNewCatalogKey);
    TransferRecordFields::encodeText(coder, parentCatalogID_, kParentKey);
    coder.encodeInt32(type_, kTypeKey);
    TransferRecordFields::encodeThumbnail(coder, thumbImage_);
    TransferRecordFields::encodeText(coder, uploadInfoSystemPhotosPath_, kLegacyPhotosPathKey);
    coder.encodeBool(isSpecialTask_, kSpecialKey);
    TransferRecordFields::encodeText(coder, uploadInfoSystemPhotosPath_, kPhotosPathKey);
    TransferRecordFields::encodeText(coder, updateContentID_, kUpdateContentIDKey);
}

}  // namespace velora::app

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ArchiveRevision.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/Namespace.h"

namespace velora::app {

// An upload request: the uploading user, its files, the target folder and
// where the photo came from. It builds the registration (type 5000) the
// upload queue sends, with each file's MD5 digest (made beforehand, off the
// main thread, by UploadDigests) and current size. Every
// field is archived, the thumbnail as the one unkeyed PNG value. One thread
// at a time.
class UploadInfo : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "UploadInfo";
    static constexpr const char* kUnreadableMd5 = "ERROR GETTING FILE MD5";
    static constexpr const char* kFileVersion = "-1";
    using ContentInfos = std::vector<std::shared_ptr<UploadContentInfo>>;
    // One MD5 digest per file, in the order of the files.
    using Digests = std::vector<std::string>;

    // An absent folder name or parent id stands as the empty text.
    UploadInfo(std::string MSDN, const std::optional<std::string>& newCatalogName,
               const std::optional<std::string>& parentCatalongID, UIImageRef thumbImage, std::int32_t uploadType);
    explicit UploadInfo(KeyedUnarchiver& coder);

    void addUploadConent(std::shared_ptr<UploadContentInfo> content);
    std::size_t fileCount() const { return uploadContentInfos_.size(); }
    // The current sizes of the files that exist.
    std::int64_t totalSize() const;
    std::optional<std::string> filePathMatchContentName(const std::string& name) const;
    // The files' paths, in order: what the digests are made of.
    std::vector<std::string> filePaths() const;
    // The request dictionary of type 5000 with the files' digests; a file
    // without one reads as unreadable.
    DictRef uploadInfoDict(const Digests& md5Digests) const;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    std::optional<std::uint64_t> archiveRevision() const override;

    const std::string& ownerMSISDN() const { return ownerMSISDN_; }
    void setOwnerMSISDN(std::string value) { ownerMSISDN_ = std::move(value); revision_.renew(); }
    const ContentInfos& uploadContentInfos() const { return uploadContentInfos_; }
    void setUploadContentInfos(ContentInfos value) { uploadContentInfos_ = std::move(value); revision_.renew(); }
    const std::string& cloudNewCatalogName() const { return cloudNewCatalogName_; }
    void setCloudNewCatalogName(std::string value) { cloudNewCatalogName_ = std::move(value); revision_.renew(); }
    const std::string& parentCatalogID() const { return parentCatalogID_; }
    void setParentCatalogID(std::string value) { parentCatalogID_ = std::move(value); revision_.renew(); }
    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); revision_.renew(); }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; revision_.renew(); }
    bool isSpecialTask() const { return isSpecialTask_; }
    void setIsSpecialTask(bool value) { isSpecialTask_ = value; revision_.renew(); }
    const std::string& uploadInfoSystemPhotosPath() const { return uploadInfoSystemPhotosPath_; }
    void setUploadInfoSystemPhotosPath(std::string value) {
        uploadInfoSystemPhotosPath_ = std::move(value);
        revision_.renew();
    }
    const std::string& updateContentID() const { return updateContentID_; }
    void setUpdateContentID(std::string value) { updateContentID_ = std::move(value); revision_.renew(); }
    bool isBackUpTask() const { return isBackUpTask_; }
    void setIsBackUpTask(bool value) { isBackUpTask_ = value; revision_.renew(); }

private:
    static DictRef fileDict(const UploadContentInfo& content, const std::string& md5Digest);

    std::string ownerMSISDN_;
    ContentInfos uploadContentInfos_;
    std::string cloudNewCatalogName_;
    std::string parentCatalogID_;
    UIImageRef thumbImage_;
    std::int32_t type_ = 0;
    bool isSpecialTask_ = false;
    std::string uploadInfoSystemPhotosPath_;
    std::string updateContentID_;
    bool isBackUpTask_ = false;
    ArchiveRevision revision_;
};

}  // namespace velora::app

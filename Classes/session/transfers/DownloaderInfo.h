#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/ArchiveRevision.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A download request: which cloud file a screen wants, and where on the
// device it goes. It builds the address request (type 5003) the download
// queue sends. Archived under "SAVEDPATH" ... "OPERATIONTYPE" with the
// thumbnail as the one unkeyed PNG value; the thumbnail address and the
// share catalog are not archived, and a request read back carries the sync
// token "-1" like every request. One thread at a time.
class DownloaderInfo : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "DownloaderInfo";
    static constexpr const char* kAppName = "Apple Velora";
    static constexpr const char* kSyncToken = "-1";

    // `savedPath` is absolute; the file name shown is the part after its last "/".
    DownloaderInfo(std::string savedPath, std::string ownerMSDN, std::string contentID, std::int64_t contentSize,
                   UIImageRef thumbImage, std::int32_t downloadType);
    DownloaderInfo(std::string savedPath, std::string ownerMSDN, std::string contentID, std::int64_t contentSize,
                   std::optional<std::string> thumbImageUrl, std::int32_t downloadType);
    explicit DownloaderInfo(KeyedUnarchiver& coder);

    // The request dictionary of type 5003.
    DictRef downloaderInfoDict() const;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    std::optional<std::uint64_t> archiveRevision() const override { return revision_.value(); }

    const UIImageRef& thumbImage() const { return thumbImage_; }
    void setThumbImage(UIImageRef value) { thumbImage_ = std::move(value); revision_.renew(); }
    const std::string& msMSDN() const { return msMSDN_; }
    void setMsMSDN(std::string value) { msMSDN_ = std::move(value); revision_.renew(); }
    const std::string& appName() const { return appName_; }
    void setAppName(std::string value) { appName_ = std::move(value); revision_.renew(); }
    const std::string& contentID() const { return contentID_; }
    void setContentID(std::string value) { contentID_ = std::move(value); revision_.renew(); }
    const std::string& ownerMSDNID() const { return ownerMSDNID_; }
    void setOwnerMSDNID(std::string value) { ownerMSDNID_ = std::move(value); revision_.renew(); }
    const std::optional<std::string>& entryShaeCatalogID() const { return entryShareCatalogID_; }
    void setEntryShaeCatalogID(std::optional<std::string> value) {
        entryShareCatalogID_ = std::move(value);
        revision_.renew();
    }
    const std::string& savedPath() const { return savedPath_; }
    void setSavedPath(std::string value) { savedPath_ = std::move(value); revision_.renew(); }
    const std::string& downloaderSyncToken() const { return downloaderSyncToken_; }
    void setDownloaderSyncToken(std::string value) { downloaderSyncToken_ = std::move(value); revision_.renew(); }
    const std::string& saveFileName() const { return saveFileName_; }
    void setSaveFileName(std::string value) { saveFileName_ = std::move(value); revision_.renew(); }
    std::int64_t contentSize() const { return contentSize_; }
    void setContentSize(std::int64_t value) { contentSize_ = value; revision_.renew(); }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t value) { type_ = value; revision_.renew(); }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> value) { imageUrl_ = std::move(value); revision_.renew(); }

private:
    DownloaderInfo(std::string savedPath, std::string ownerMSDN, std::string contentID, std::int64_t contentSize,
                   std::int32_t downloadType);

    UIImageRef thumbImage_;
    std::string msMSDN_;
    std::string appName_ = kAppName;
    std::string contentID_;
    std::string ownerMSDNID_;
    std::optional<std::string> entryShareCatalogID_;
    std::string savedPath_;
    std::string downloaderSyncToken_ = kSyncToken;
    std::string saveFileName_;
    std::int64_t contentSize_ = 0;
    std::int32_t type_ = 0;
    std::optional<std::string> imageUrl_;
    ArchiveRevision revision_;
};

}  // namespace velora::app

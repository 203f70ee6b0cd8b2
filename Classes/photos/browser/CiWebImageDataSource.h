#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/browser/PbPhotoBrowserDataSource.h"
#include "Classes/session/content/CatalogDelegate.h"
#include "Classes/session/content/CatalogRequest.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/transfers/Downloader.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/NotificationCenter.h"

namespace velora::app {

// The picture source of a list of cloud items (ContentModel objects): for
// photos (type 1) one record of eight texts per item (big-picture address,
// thumbnail address, content id, size, name, update time, upload time,
// suffix; a missing value is an empty text), for videos (type 3) two texts,
// both the big thumbnail's address. The grid loads position 1 of a record,
// the pager position 0 with a placeholder: the photo's big thumbnail on the
// device, else its cached thumbnail, else "photoDefault".
//
// Photos can also be deleted from the cloud (the record leaves at once; the
// tree node, "DeletePhotoNotification" and the text follow the reply; a
// refused delete puts the record back where it stood) and
// downloaded into the number's "syncDir" folder; a photo uploaded from this
// device is only recorded as downloaded. Videos have neither action.
// Made by initWithArr; lives in a std::shared_ptr. Main thread.
class CiWebImageDataSource : public PbPhotoBrowserDataSource,
                             public CatalogDelegate,
                             public std::enable_shared_from_this<CiWebImageDataSource> {
public:
    using Record = std::vector<std::string>;
    static constexpr int kPhotoType = 1;
    static constexpr int kVideoType = 3;
    // Sent with the status text (a const std::string*) as the sender.
    static constexpr const char* kDeletePhotoNotification = "DeletePhotoNotification";
    static constexpr const char* kVirtualDeleteCatalogID = "66285634895795151661";
    static constexpr const char* kDeleteSucceededText = "图片删除完成";
    static constexpr const char* kDeleteFailedText = "图片删除失败";
    static constexpr const char* kAlertTitle = "消息";
    static constexpr const char* kDownloadedText = "图片下载完成";
    static constexpr const char* kAlertButton = "确定";
    static constexpr const char* kThumbPlaceholderResource = "photoDef";
    static constexpr const char* kBigPlaceholderResource = "photoDefBig";
    static constexpr const char* kBigPlaceholderImage = "photoDefault";

    // Over the shared loader unless one is given.
    static std::shared_ptr<CiWebImageDataSource> initWithArr(const ArrayRef& contents, int classType,
                                                             CiWebImageManager* manager = nullptr);
    CiWebImageDataSource(const ArrayRef& contents, int classType, CiWebImageManager* manager);
    ~CiWebImageDataSource() override;

    int numberOfPhotos() const override { return static_cast<int>(images_.size()); }
    const std::vector<Record>& getImagesArray() const override { return images_; }

    void thumbImageAtIndexThumbView(int index, PbThumbView& view) override;
    void thumbImageAtIndexThumbViewWithDefalutImage(int index, PbThumbView& view, const UIImageRef& image) override;
    void imageAtIndexPhotoView(int index, PbPhotoView& page) override;
    void imageAtIndexPhotoViewWithDefalutImage(int index, PbPhotoView& page, const UIImageRef& image) override;
    void deleteImageAtIndex(int index) override;
    void exportImageAtIndex(int index) override;
    bool respondsToImageAtIndexPhotoView() const override { return true; }
    bool respondsToThumbImageAtIndexThumbView() const override { return true; }

    // The delete reply (2005); other types are ignored.
    void setCatalogValue(const ArrayRef& values, int type) override;

    const std::vector<std::string>& deletePicturesContentIDArray() const { return deletePicturesContentIDArray_; }
    // Where the big thumbnail of the record's photo would lie on the device.
    static std::optional<std::string> bigThumbnailPath(const Record& record, const std::string& bigThumbName);
    // Where a download of the record's photo goes.
    static std::optional<std::string> downloadPath(const Record& record);

private:
    enum Position { kBigURL, kThumbURL, kContentID, kSize, kName, kUpdateTime, kUploadTime, kSuffix };

    std::vector<Record> images_;
    int classType_;
    CiWebImageManager* manager_;
    std::unique_ptr<CatalogRequest> catalogRequest_;
    std::vector<std::string> deletePicturesContentIDArray_;
    // The record of the delete under way and where it stood, put back when
    // the service refuses the delete, so that the pager's pages and the
    // records keep the same order.
    std::optional<std::pair<std::size_t, Record>> removedRecord_;
    // Downloads under way, by saved path, that end with the downloaded text.
    std::set<std::string> exportPaths_;

    CiWebImageManager& manager() const;
    static Record recordOf(const ContentModel& content, int classType);
    static std::optional<Url> addressOf(const std::string& text);
    static UIImageRef resourceImage(const char* name);
    std::shared_ptr<DownloaderInfo> downloadRequest(const Record& record, const std::string& savedPath) const;
    void awaitDownload(const std::string& savedPath);
    void saveFile(const Notification& note);
    static void showNotice(const char* text);
    static void showDownloadedAlert();
};

}  // namespace velora::app

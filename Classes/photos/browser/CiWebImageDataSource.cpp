/*
 * Turns cloud items into text records and serves the grid and the pager by index into them,
 * handing each view an address and a placeholder and leaving the loading to the view. Deleting and
 * downloading run in two halves: the index methods check type, range and network, start the work
 * and note it in members; setCatalogValue and saveFile later match the answer with those notes and
 * tell the user.
 */
#include "Classes/photos/browser/CiWebImageDataSource.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/photos/browser/LocalPhotoFolders.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/photos/browser/PbThumbView.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {

namespace {

constexpr std::int32_t kPictureDownload = 0;

}  // namespace

// The request's delegate is set here since no shared pointer to the source exists inside its
// constructor. A source built directly would get no delete replies through it.
std::shared_ptr<CiWebImageDataSource> CiWebImageDataSource::initWithArr(const ArrayRef& contents, int classType,
                                                                        CiWebImageManager* manager) {
    auto source = std::make_shared<CiWebImageDataSource>(contents, classType, manager);
    if (source->catalogRequest_) source->catalogRequest_->setDelegate(source);
    return source;
}

CiWebImageDataSource::CiWebImageDataSource(const ArrayRef& contents, int classType, CiWebImageManager* manager)
    : classType_(classType), manager_(manager) {
    // Any other type leaves the source without records and without a request.
    if (classType != kPhotoType && classType != kVideoType) return;
    if (contents) {
        for (std::size_t i = 0; i < contents->size(); ++i) {
            // Items that are not ContentModel objects are skipped, so an index counts records and
            // can differ from the position in contents.
            if (auto content = contents->get(i).objectAs<ContentModel>()) images_.push_back(recordOf(*content, classType));
        }
    }
    if (classType == kPhotoType) catalogRequest_ = std::make_unique<CatalogRequest>();
}

// The download observer captures a bare this, so it must not outlast the source.
CiWebImageDataSource::~CiWebImageDataSource() { NotificationCenter::defaultCenter().removeObserver(this); }

CiWebImageManager& CiWebImageDataSource::manager() const {
    return manager_ ? *manager_ : CiWebImageManager::sharedManager();
}

// The order of the texts must match the Position enum, which is used to read them back. A video
// record ends after kThumbURL, so later positions must not be read from it.
CiWebImageDataSource::Record CiWebImageDataSource::recordOf(const ContentModel& content, int classType) {
    if (classType == kVideoType) {
        const std::string address = content.bigthumbnailURL().value_or("");
        return {address, address};
    }
    return {content.bigthumbnailURL().value_or(""), content.thumbnailURL().value_or(""),
            content.contentID().value_or(""),       content.contentSize().value_or(""),
            content.contentName().value_or(""),     content.updateTime().value_or(""),
            content.uploadTime().value_or(""),      content.contentSuffix().value_or("")};
}

std::optional<Url> CiWebImageDataSource::addressOf(const std::string& text) {
    return text.empty() ? std::nullopt : Url::parse(text);
}

// Decoded once: every thumbnail laid out asks for its placeholder, and the
// decoding was nearly all of a scroll step's time.
UIImageRef CiWebImageDataSource::resourceImage(const char* name) {
    static std::map<std::string, UIImageRef> decoded;
    // Indexing creates a null entry for a new name. A picture that could not be loaded stays null
    // and is tried again on the next call.
    auto& image = decoded[name];
    if (image) return image;
    const auto path = ResourceBundle::mainBundle().pathForResource(name, "png");
    image = path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
    return image;
}

void CiWebImageDataSource::thumbImageAtIndexThumbView(int index, PbThumbView& view) {
    thumbImageAtIndexThumbViewWithDefalutImage(index, view, nullptr);
}

void CiWebImageDataSource::thumbImageAtIndexThumbViewWithDefalutImage(int index, PbThumbView& view,
                                                                      const UIImageRef& image) {
    // An index outside the records makes at() throw rather than read past the end.
    const std::string& address = images_.at(static_cast<std::size_t>(index))[kThumbURL];
    // Set before the load starts, so that a late delivery to a reused view already finds the new
    // address.
    view.setRequestString(address);
    view.setImageWithURL(addressOf(address), image ? image : resourceImage(kThumbPlaceholderResource));
}

void CiWebImageDataSource::imageAtIndexPhotoView(int index, PbPhotoView& page) {
    page.setImageWithURL(addressOf(images_.at(static_cast<std::size_t>(index))[kBigURL]),
                         resourceImage(kBigPlaceholderResource));
}

void CiWebImageDataSource::imageAtIndexPhotoViewWithDefalutImage(int index, PbPhotoView& page,
                                                                 const UIImageRef& image) {
    const Record& record = images_.at(static_cast<std::size_t>(index));
    const auto address = addressOf(record[kBigURL]);
    // A picture given by the caller wins, and the device is not searched.
    if (image) return page.setImageWithURL(address, image);
    if (const auto local = bigThumbnailPath(record, page.bigThumbName())) {
        if (UIImageRef onDevice = UIImage::imageWithContentsOfFile(*local)) {
            // The page gets the file's own URL in place of the cloud address, with the decoded
            // picture as placeholder. A file that cannot be decoded falls through to the cloud
            // address.
            return page.setImageWithURL(Url::fileURLWithPath(*local), onDevice);
        }
    }
    // The grid's copy, if held, is detail enough for a placeholder.
    const auto thumbnail = addressOf(page.smallURL());
    UIImageRef placeholder = thumbnail ? manager().heldImageWithURL(*thumbnail, PbThumbView::tileTarget()) : nullptr;
    page.setImageWithURL(address, placeholder ? placeholder : UIImage::imageNamed(kBigPlaceholderImage));
}

std::optional<std::string> CiWebImageDataSource::bigThumbnailPath(const Record& record,
                                                                  const std::string& bigThumbName) {
    const auto folder = LocalPhotoFolders::syncDirThumbnail();
    // kContentID is 2, so a two-text video record stops here.
    if (!folder || record.size() <= kContentID) return std::nullopt;
    return LocalFileName::cloudPathIn(*folder, bigThumbName, record[kContentID]);
}

std::optional<std::string> CiWebImageDataSource::downloadPath(const Record& record) {
    const auto folder = LocalPhotoFolders::syncDir();
    if (!folder || record.size() <= kSuffix) return std::nullopt;
    const std::string& id = record[kContentID];
    // With id "77" and suffix "JPG" the name asked for is "77.jpg"; the lowercase suffix keeps the
    // path the same however the cloud spells it.
    return LocalFileName::cloudPathIn(*folder, id + "." + Text::lowercase(record[kSuffix]), id);
}

void CiWebImageDataSource::deleteImageAtIndex(int index) {
    if (classType_ != kPhotoType || index < 0 || index >= numberOfPhotos()) return;
    // These checks come before any change, so without a network or while the session is offline
    // the list stays whole.
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    if (session.online() == "0") return;
    const auto position = images_.begin() + index;
    // The id is copied out now because the record is erased below, while the reply still needs it
    // to find the tree node.
    deletePicturesContentIDArray_ = {(*position)[kContentID]};
    catalogRequest_->removeCatalog(Dict::make({{"account", session.userID() ? Value(*session.userID()) : Value()},
                                               {"contentIDList", Array::make({(*position)[kContentID]})},
                                               {"catalogIDList", Array::make()},
                                               {"opr", "2"},
                                               {"virCatalogID", kVirtualDeleteCatalogID}}));
    // Saved before the erase, which makes position invalid.
    removedRecord_.emplace(static_cast<std::size_t>(index), *position);
    images_.erase(position);
}

void CiWebImageDataSource::setCatalogValue(const ArrayRef& values, int type) {
    if (type != CatalogRequest::kDeleteReportType) return;
    // A reply without values gives an empty status and so counts as a refusal.
    const std::string status = values ? values->get(0).string() : std::string();
    // Emptied as it is read, so that a record can be put back only once.
    auto removed = std::exchange(removedRecord_, std::nullopt);
    if (status != "0") {
        // With five records and a refused delete at index 2, four remain, min(2, 4) is 2 and the
        // record returns to its place. The limit keeps the insert within a list that has become
        // shorter than the saved index.
        if (removed) images_.insert(images_.begin() + static_cast<std::ptrdiff_t>(std::min(removed->first, images_.size())),
                                    std::move(removed->second));
        return showNotice(kDeleteFailedText);
    }
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    for (const std::string& id : deletePicturesContentIDArray_) {
        // Ids for which the tree has no path are passed over.
        if (const auto path = tree.getAbsolutePathByFileID(id)) tree.removeFileByFilePath(*path);
    }
    // The sender points at a local string, so an observer that needs the text later must copy it.
    NotificationCenter::defaultCenter().post(kDeletePhotoNotification, &status);
    showNotice(kDeleteSucceededText);
}

void CiWebImageDataSource::exportImageAtIndex(int index) {
    if (classType_ != kPhotoType || index < 0 || index >= numberOfPhotos()) return;
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    const Record& record = images_[static_cast<std::size_t>(index)];
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    // A photo uploaded from here counts as downloaded only while its file is
    // there, so that no finished download names a missing file.
    for (const LocalPhotoRecord& uploaded : AppContextManagement::shareAppContextManagement().localPhotoURLArr().records()) {
        if (uploaded.contentID != record[kContentID] || !uploaded.picDocumentPath) continue;
        // A missing file moves on to the next upload record; if none fits, the photo is downloaded
        // below.
        if (!FileManager::defaultManager().fileExists(*uploaded.picDocumentPath)) continue;
        downloader.addDownloadFinishedTaskInfos(*downloadRequest(record, *uploaded.picDocumentPath));
        return showDownloadedAlert();
    }
    const auto savedPath = downloadPath(record);
    // Without a folder, or when the downloader does not take the request, nothing is awaited and
    // no text appears.
    if (!savedPath || !downloader.addDownloadInfo(downloadRequest(record, *savedPath))) return;
    // Noted before the download starts, so that even a quick finish finds its path in
    // exportPaths_.
    awaitDownload(*savedPath);
    downloader.download();
}

std::shared_ptr<DownloaderInfo> CiWebImageDataSource::downloadRequest(const Record& record,
                                                                      const std::string& savedPath) const {
    const auto owner = AppContextManagement::shareAppContextManagement().userID();
    // An empty or non-numeric size text becomes 0.
    std::int64_t size = std::atoll(record[kSize].c_str());
    return std::make_shared<DownloaderInfo>(savedPath, owner.value_or(""), record[kContentID], size,
                                            std::optional<std::string>(record[kThumbURL]), kPictureDownload);
}

void CiWebImageDataSource::awaitDownload(const std::string& savedPath) {
    // Only the first waiting path registers the observer; saveFile removes it with the last one.
    // One observer thus serves all the waiting downloads.
    if (exportPaths_.empty()) {
        NotificationCenter::defaultCenter().addObserver(this, Downloader::kDownloadSingleFinishedNotification, nullptr,
                                                        [this](const Notification& note) { saveFile(note); });
    }
    exportPaths_.insert(savedPath);
}

// Only the download of a photo exported here ends with the text.
void CiWebImageDataSource::saveFile(const Notification& note) {
    // The sender must be an Array whose entry 1 is the saved path. Erasing that path is also the
    // test: 0 means the download was not awaited here.
    const auto* finished = static_cast<const Array*>(note.sender);
    if (!finished || exportPaths_.erase(finished->get(1).string()) == 0) return;
    showDownloadedAlert();
    if (exportPaths_.empty()) {
        NotificationCenter::defaultCenter().removeObserver(this, Downloader::kDownloadSingleFinishedNotification);
    }
}

void CiWebImageDataSource::showNotice(const char* text) {
    YBProgressShow::defaultProgress().showTextHideAfterDelayTime(text, ProgressHUD::kModeText, true,
                                                                 YBProgressShow::kNoticeSeconds);
}

void CiWebImageDataSource::showDownloadedAlert() {
    std::make_shared<UIAlertView>(kAlertTitle, kDownloadedText, std::weak_ptr<UIAlertViewDelegate>(), kAlertButton,
                                  std::vector<std::string>())
        ->show();
}

}  // namespace velora::app

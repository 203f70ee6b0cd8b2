#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/picker/ApAsset.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UITableViewController.h"
#include "platform/ui/controllers/UIToolbar.h"

namespace velora::app {

class ApAlbumPickerController;
class UploadInfo;

// The asset grid of one album: four thumbnails a row, taps mark them, and
// "上传" hands the marked photos to the shared upload queue, into the
// grid's folder or, without one, the photo catalog. A new photo is first
// written to the three sync folders under the upload's name stem; a photo
// uploaded from this device before is sent again from its recorded file and
// replaces its cloud copy.
//
// Stems have one-second resolution: a stem whose files already exist gets
// "_1", "_2"… so no queued upload sends a later picture. An asset whose
// bytes cannot be read or decoded is unmarked and left out of the upload.
//
// Make it with std::make_shared, then setParentFoldID, setParent and
// setAssetGroup before it is shown. Main thread only.
class ApAssetTablePicker : public UITableViewController {
public:
    static constexpr int kPerRow = 4;
    static constexpr CGFloat kRowHeight = 79;
    static constexpr CGSize kPopoverSize{320, 376};
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kTitle = "照片选择";
    static constexpr const char* kUploadTitle = "上传";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kNothingMarkedText = "请选择一张或一张以上照片再操作";
    static constexpr const char* kConfirmTitle = "确认";
    static constexpr const char* kPhotoDescription = "test photo";
    static constexpr const char* kLoadPhotoFinishedNotification = "LoadPhotoFinishedNotification";
    static constexpr std::chrono::milliseconds kPrepareDelay{100};
    static constexpr std::chrono::milliseconds kSecondReloadDelay{500};

    ApAssetTablePicker();
    ~ApAssetTablePicker() override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void preparePhotos();
    std::optional<std::vector<std::shared_ptr<ApAsset>>> assetsForIndexPath(const NSIndexPath& indexPath) const;

    // The upload.
    void uploadBtnDone();
    void uploadBtnPressed();
    static std::optional<Bytes> imageData(const AssetRef& asset);
    void writeToLocal(const Bytes& data, int index, const std::string& extension) const;
    void writeThumbnailToLocal(const Bytes& data, int index, const std::string& extension) const;
    void writeCellThumbnailToLocal(const Bytes& data, int index, const std::string& extension) const;
    void upload(int count);
    void loadProgressHUD();
    void setProgressHUDHide();

    const AssetsGroupRef& assetGroup() const { return assetGroup_; }
    void setAssetGroup(AssetsGroupRef group) { assetGroup_ = std::move(group); }
    const std::vector<std::shared_ptr<ApAsset>>& apAssets() const { return apAssets_; }
    std::shared_ptr<ApAlbumPickerController> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<ApAlbumPickerController> parent) { parent_ = std::move(parent); }
    const std::optional<std::string>& parentFoldID() const { return parentFoldID_; }
    void setParentFoldID(std::optional<std::string> id) { parentFoldID_ = std::move(id); }
    const std::vector<std::string>& systemPathArray() const { return systemPathArray_; }
    const std::string& currentTimeStr() const { return currentTimeStr_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    const std::shared_ptr<UIBarButtonItem>& uploadButton() const { return uploadButton_; }

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;

private:
    AssetsGroupRef assetGroup_;
    std::vector<std::shared_ptr<ApAsset>> apAssets_;
    std::weak_ptr<ApAlbumPickerController> parent_;
    std::shared_ptr<UIToolbar> editToolBar_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::string currentTimeStr_;
    std::vector<std::string> systemPathArray_;
    std::optional<std::string> parentFoldID_;
    std::shared_ptr<UIBarButtonItem> uploadButton_;
    TimerRef reloadTimer_;
    TimerRef prepareTimer_;

    std::shared_ptr<ApAssetTablePicker> self();
    void observeNotifications();
    void stopObservingUploads();
    void removeEditToolBar();
    bool prepareAsset(ApAsset& asset, int index);
    void writeInto(const std::optional<std::string>& folder, const Bytes& data, int index,
                   const std::string& extension) const;
    std::string fileName(int index, const std::string& extension) const;
    std::string freeStem(const std::string& stem) const;
    std::shared_ptr<UploadInfo> requestFor(const std::string& address, int index);
};

}  // namespace velora::app

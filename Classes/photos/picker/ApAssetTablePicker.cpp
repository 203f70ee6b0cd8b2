/*
 * Lists an album's photos as one flat vector of views, apAssets_, and serves it to the table in
 * rows of four. Loading the view creates the upload button, fills the vector, reloads the table
 * and registers for notifications. The button and the progress display are shared with the upload
 * code: starting an upload disables one and shows the other, and the notification that the upload
 * task finished reverses both.
 */
#include "Classes/photos/picker/ApAssetTablePicker.h"

#include <algorithm>

#include "Classes/photos/picker/ApAssetCell.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/NotificationCenter.h"

namespace velora::app {

ApAssetTablePicker::ApAssetTablePicker() = default;

// The notification handlers hold a plain this pointer, so they must be removed before the object
// goes away. The timers hold weak pointers and are cancelled because their work is no longer
// wanted.
ApAssetTablePicker::~ApAssetTablePicker() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (reloadTimer_) reloadTimer_->invalidate();
    if (prepareTimer_) prepareTimer_->invalidate();
    removeEditToolBar();
}

// Works only while a shared_ptr owns the grid, so it must not be called from the constructor or
// destructor.
std::shared_ptr<ApAssetTablePicker> ApAssetTablePicker::self() {
    return std::static_pointer_cast<ApAssetTablePicker>(shared_from_this());
}

void ApAssetTablePicker::viewDidLoad() {
    UITableViewController::viewDidLoad();
    tableView()->setSeparatorColor(UIColor::clearColor());
    tableView()->setAllowsSelection(false);
    // The view can load again after being unloaded; without clearing, the album's photos would be
    // listed twice.
    apAssets_.clear();
    systemPathArray_.clear();

    const std::weak_ptr<ApAssetTablePicker> weak = self();
    uploadButton_ = std::make_shared<UIBarButtonItem>(kUploadTitle, UIBarButtonItemStyle::Bordered, weak,
                                                      [weak](UIBarButtonItem&) {
                                                          if (auto grid = weak.lock()) grid->uploadBtnDone();
                                                      });
    // Must exist before preparePhotos and observeNotifications, which both use it unchecked. It
    // stays disabled until the listing ends or a notification enables it.
    uploadButton_->setEnabled(false);
    navigationItem().setRightBarButtonItem(uploadButton_);

    preparePhotos();
    reloadTimer_ = RunLoop::main().performAfter(kSecondReloadDelay, [weak] {
        if (auto grid = weak.lock()) grid->tableView()->reloadData();
    });
    Uploader::sharedUploaderWithTarget(this);
    observeNotifications();
}

void ApAssetTablePicker::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kLoadPhotoFinishedNotification, nullptr,
                       [this](const Notification&) { uploadButton_->setEnabled(true); });
    center.addObserver(this, Uploader::kUploadTaskFinishedNotification, nullptr, [this](const Notification&) {
        setProgressHUDHide();
        uploadButton_->setEnabled(true);
    });
    center.addObserver(this, Uploader::kUploadSingleFinishedNotification, nullptr, [](const Notification&) {});
}

// Undoes the registration made in viewDidLoad, which registers again if the view is reloaded.
void ApAssetTablePicker::viewDidUnload() {
    NotificationCenter::defaultCenter().removeObserver(this);
    UITableViewController::viewDidUnload();
}

void ApAssetTablePicker::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    setContentSizeForViewInPopover(kPopoverSize);
}

void ApAssetTablePicker::viewWillDisappear(bool animated) {
    UITableViewController::viewWillDisappear(animated);
    removeEditToolBar();
    if (uploadButton_) uploadButton_->setEnabled(true);
}

void ApAssetTablePicker::removeEditToolBar() {
    if (editToolBar_) editToolBar_->removeFromSuperview();
}

// Only the assets are listed here; their thumbnails come when rows show.
void ApAssetTablePicker::preparePhotos() {
    if (assetGroup_) {
        const std::weak_ptr<ApAssetTablePicker> weak = self();
        // The callback captures a local by reference, and the reload below expects a full list, so
        // the enumeration has to finish before this call returns.
        assetGroup_->enumerateAssets([this, &weak](const AssetRef& asset, std::size_t, bool&) {
            // A null asset marks the end of the enumeration, not a photo.
            if (!asset) {
                uploadButton_->setEnabled(true);
                return;
            }
            auto view = ApAsset::initWithAsset(asset);
            view->setParent(weak);
            apAssets_.push_back(std::move(view));
        });
    } else {
        uploadButton_->setEnabled(true);
    }
    tableView()->reloadData();
    setTitle(kTitle);
}

std::optional<std::vector<std::shared_ptr<ApAsset>>> ApAssetTablePicker::assetsForIndexPath(
    const NSIndexPath& indexPath) const {
    // With 10 photos, row 2 starts at 8 and ends at min(12, 10), giving two views; row 3 would
    // start at 12 and gives nullopt. A negative row wraps to a huge value here, but the next line
    // rejects it before the value is used.
    const std::size_t first = static_cast<std::size_t>(indexPath.row()) * kPerRow;
    if (indexPath.row() < 0 || first >= apAssets_.size()) return std::nullopt;
    const std::size_t end = std::min(first + kPerRow, apAssets_.size());
    return std::vector<std::shared_ptr<ApAsset>>(apAssets_.begin() + static_cast<std::ptrdiff_t>(first),
                                                 apAssets_.begin() + static_cast<std::ptrdiff_t>(end));
}

int ApAssetTablePicker::tableViewNumberOfRowsInSection(UITableView&, int) {
    // Rounds up so a partial last row counts: 10 photos give 13 / 4 = 3 rows, and 0 photos give 3
    // / 4 = 0.
    return static_cast<int>((apAssets_.size() + kPerRow - 1) / kPerRow);
}

std::shared_ptr<UITableViewCell> ApAssetTablePicker::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                    const NSIndexPath& indexPath) {
    // A row beyond the list becomes an empty cell, since the table must be given one.
    auto row = assetsForIndexPath(indexPath).value_or(std::vector<std::shared_ptr<ApAsset>>{});
    auto cell = std::dynamic_pointer_cast<ApAssetCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) return std::make_shared<ApAssetCell>(std::move(row), kCellIdentifier);
    cell->setAssets(std::move(row));
    return cell;
}

std::optional<CGFloat> ApAssetTablePicker::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

void ApAssetTablePicker::loadProgressHUD() {
    // Keeps to one display at a time; a second would overwrite the pointer and leave the first on
    // screen with nothing to remove it.
    if (progressHUD_) return;
    progressHUD_ = ProgressHUD::showLoading(view(), kLoadingText);
}

// May be called when nothing is shown, as several paths and the finish notification all do so.
void ApAssetTablePicker::setProgressHUDHide() {
    if (!progressHUD_) return;
    progressHUD_->removeFromSuperview();
    progressHUD_.reset();
}

}  // namespace velora::app

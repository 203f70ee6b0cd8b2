/*
 * Lists the device's albums in a table and opens the chosen one. viewDidLoad posts the listing to
 * the main loop, and each album the library delivers is added to assetGroups_ and the table
 * reloaded, so rows appear as they arrive. A tap pushes either the asset grid or the collage
 * chooser, depending on fromWhereType_. The group objects are shared between the rows and the
 * pushed screens, and so is the filter set on them, which is why it is set again before each use.
 */
#include "Classes/photos/picker/ApAlbumPickerController.h"

#include "Classes/photos/picker/ApAssetTablePicker.h"
#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/picker/PickerAlbumsController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/tables/UITableViewCell.h"

namespace velora::app {

ApAlbumPickerController::ApAlbumPickerController(std::optional<std::string> nibName)
    : UITableViewController(std::move(nibName)) {}

ApAlbumPickerController::~ApAlbumPickerController() = default;

std::shared_ptr<ApAlbumPickerController> ApAlbumPickerController::self() {
    // Needs a shared_ptr that already owns the controller, so it cannot be used from the
    // constructor.
    return std::static_pointer_cast<ApAlbumPickerController>(shared_from_this());
}

void ApAlbumPickerController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    setTitle(kLoadingTitle);
    setContentSizeForViewInPopover(kPopoverSize);
    // Starting empty with a fresh library keeps a second load of the view from listing every album
    // twice.
    assetGroups_.clear();
    library_.emplace();
    const std::weak_ptr<ApAlbumPickerController> weak = self();
    // The listing starts on a later pass of the main loop, after viewDidLoad has returned with the
    // loading title set. The controller may be gone by then, hence the weak pointer.
    RunLoop::main().post([weak] {
        if (auto picker = weak.lock()) picker->listAlbums();
    });
}

void ApAlbumPickerController::listAlbums() {
    const std::weak_ptr<ApAlbumPickerController> weak = self();
    library_->enumerateGroupsWithTypes(
        AssetsGroup::kTypeAll,
        [weak](const AssetsGroupRef& group, bool&) {
            auto picker = weak.lock();
            // The assets library marks the end of its listing with a null group, which must not
            // become a row.
            if (!picker || !group) return;
            picker->assetGroups_.push_back(group);
            picker->reloadTableView();
        },
        [weak](const ErrorRef&) {
            // Any error is shown as a refusal; the kind of error is not looked at.
            if (auto picker = weak.lock()) picker->showRefused();
        });
}

void ApAlbumPickerController::showRefused() {
    setTitle(kRefusedTitle);
    // Turned off so the table under the refusal picture cannot be scrolled or tapped; the clear
    // separators keep its empty rows from showing.
    tableView()->setUserInteractionEnabled(false);
    tableView()->setSeparatorColor(UIColor::clearColor());
    refusedView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, view()->frame().size});
    refusedView_->setImage(UIImage::imageNamed(kRefusedImage));
    view()->addSubview(refusedView_);
}

void ApAlbumPickerController::reloadTableView() {
    tableView()->reloadData();
    // The first album to arrive thus replaces the loading title.
    setTitle(kTitle);
}

AssetsGroup::Filter ApAlbumPickerController::rowFilter() const {
    // Any page value other than kVideoPage means photos.
    return pageFrom_ == kVideoPage ? AssetsGroup::Filter::AllVideos : AssetsGroup::Filter::AllPhotos;
}

int ApAlbumPickerController::tableViewNumberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(assetGroups_.size());
}

std::shared_ptr<UITableViewCell> ApAlbumPickerController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
    const auto& group = assetGroups_.at(static_cast<std::size_t>(indexPath.row()));
    // The filter must be set before numberOfAssets, which counts just what passes it: an album of
    // 20 photos and 5 videos shows 5 on the video page. It is set for each row because the collage
    // chooser may have left the same group on photos.
    group->setAssetsFilter(rowFilter());
    cell->textLabel()->setText(
        format(kRowFormat, group->valueForProperty(AssetsGroup::kPropertyName), group->numberOfAssets()));
    cell->imageView()->setImage(PickerAlbumsController::posterOf(*group));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::optional<CGFloat> ApAlbumPickerController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

void ApAlbumPickerController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto& group = assetGroups_.at(static_cast<std::size_t>(indexPath.row()));
    // Both screens come back as a plain view controller, so the push below does not depend on the
    // mode.
    const auto next = fromWhereType_ == kCollageMode ? collageChooserFor(group) : gridFor(group);
    if (next && navigationController()) navigationController()->pushViewController(next, true);
}

std::shared_ptr<UIViewController> ApAlbumPickerController::gridFor(const AssetsGroupRef& group) {
    auto grid = std::make_shared<ApAssetTablePicker>();
    grid->setParentFoldID(parentFoldID_);
    grid->setParent(self());
    // Set before the grid receives the group, so the grid lists the same kind of asset that the
    // row counted.
    group->setAssetsFilter(rowFilter());
    grid->setAssetGroup(group);
    return grid;
}

// The collage chooser always lists photos, whatever pageFrom holds.
std::shared_ptr<UIViewController> ApAlbumPickerController::collageChooserFor(const AssetsGroupRef& group) {
    group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
    auto chooser = std::make_shared<SelectPhotoViewController>();
    chooser->setAssetGroup(group);
    return chooser;
}

}  // namespace velora::app

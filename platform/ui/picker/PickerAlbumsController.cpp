/*
 * Lists the photo library's groups in a table. Loading the view starts an enumeration that
 * collects the groups and reloads the table at its end; the table methods then use the row number
 * as an index into that list. A tap hands the row's group to the picker, which is held weakly and
 * may already be gone.
 */
#include "platform/ui/picker/PickerAlbumsController.h"

#include "platform/foundation/Format.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/Namespace.h"
#include "platform/ui/picker/UIImageFromLibrary.h"

namespace velora::platform::ui {

namespace {

constexpr const char* kCellIdentifier = "PickerAlbum";

}  // namespace

PickerAlbumsController::PickerAlbumsController(std::weak_ptr<UIImagePickerController> picker,
                                               stores::AssetsGroup::Filter filter)
    : picker_(std::move(picker)), filter_(filter) {}

void PickerAlbumsController::viewDidLoad() {
    tableView()->setRowHeight(kRowHeight);
    // The enumeration may call back after this screen is gone, so it holds the controller weakly.
    // shared_from_this needs the controller to be owned by a shared_ptr already.
    std::weak_ptr<PickerAlbumsController> weak = std::static_pointer_cast<PickerAlbumsController>(shared_from_this());
    stores::AssetsLibrary().enumerateGroupsWithTypes(
        stores::AssetsGroup::kTypeAll,
        [weak](const stores::AssetsGroupRef& group, bool&) {
            auto self = weak.lock();
            if (!self) return;
            // A null group marks the end of the enumeration, so the table is reloaded once and not
            // for each group.
            if (!group) {
                if (auto table = self->tableView()) table->reloadData();
                return;
            }
            // Set before the group is kept, so that the count shown in its row covers only the
            // media the picker offers.
            group->setAssetsFilter(self->filter_);
            self->groups_.push_back(group);
        },
        [](const ErrorRef&) {});
}

int PickerAlbumsController::tableViewNumberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(groups_.size());
}

UIImageRef PickerAlbumsController::posterOf(const stores::AssetsGroup& group) {
    const auto poster = group.posterImage();
    const UIImageRef thumbnail = poster ? UIImageFromLibrary::image(*poster) : nullptr;
    if (!thumbnail || thumbnail->size().height <= kRowHeight) return thumbnail;
    // The square thumbnail, drawn at a scale that fits it into the row.
    const CGFloat scale = thumbnail->scale() * thumbnail->size().height / kRowHeight;
    // A larger scale shows the same pixels at a smaller size, with no resampling: 150 points at
    // scale 1 gets 150 / 57, about 2.63, and so stands 57 points high.
    return UIImage::imageWithCGImage(thumbnail->CGImage(), scale, thumbnail->imageOrientation());
}

std::shared_ptr<UITableViewCell> PickerAlbumsController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& indexPath) {
    // A reused cell still carries another group's content, so the text and the image are set again
    // below, the image even when it is null.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
    const auto& group = groups_[static_cast<std::size_t>(indexPath.row())];
    // A group named Trip with 12 matching assets reads "Trip (12)".
    cell->textLabel()->setText(format("%@ (%lu)", group->valueForProperty(stores::AssetsGroup::kPropertyName),
                                      static_cast<unsigned long>(group->numberOfAssets())));
    cell->imageView()->setImage(posterOf(*group));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void PickerAlbumsController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (auto picker = picker_.lock()) picker->openGroup(groups_[static_cast<std::size_t>(indexPath.row())]);
}

}  // namespace velora::platform::ui

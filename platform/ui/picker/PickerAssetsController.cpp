/*
 * Shows one group's assets as a grid made of table rows. The constructor collects the assets into
 * a list, and row * columns + column gives a tile's index in it, a rule that the row count, the
 * filling of cells and the tile lookup share. Cells are built with the greatest number of tiles
 * and hide those not needed. A map from tile to index leads a tap back to its asset, whose file
 * path goes to the picker.
 */
#include "platform/ui/picker/PickerAssetsController.h"

#include <algorithm>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/Namespace.h"
#include "platform/ui/picker/UIImageFromLibrary.h"

namespace velora::platform::ui {

namespace {

constexpr const char* kAssetRowIdentifier = "PickerAssetRow";
// Tiles of a row cell: tags kFirstTileTag + column.
constexpr int kFirstTileTag = 1000;
// Both the limit on columns() and the number of tiles built into each cell, so a reused cell has
// enough tiles at any width.
constexpr int kMaxColumns = 16;

bool isMovie(const stores::Asset& asset) {
    return asset.valueForProperty(stores::Asset::kPropertyType).string() == stores::Asset::kTypeVideo;
}

}  // namespace

PickerAssetsController::PickerAssetsController(std::weak_ptr<UIImagePickerController> picker,
                                               const stores::AssetsGroupRef& group)
    : picker_(std::move(picker)) {
    // A null asset, the assets library's mark for the end of an enumeration, is not kept.
    group->enumerateAssets([this](const stores::AssetRef& asset, std::size_t, bool&) {
        if (asset) assets_.push_back(asset);
    });
    setTitle(group->valueForProperty(stores::AssetsGroup::kPropertyName).string());
}

int PickerAssetsController::columns() {
    // The 320 serves until the view is loaded, so that asking for the columns does not itself load
    // it.
    const CGFloat width = isViewLoaded() ? view()->bounds().size.width : 320;
    // A width of 320 gives (320 - 4) / 79 = 4 columns. The lower limit of 1 keeps the divisions by
    // this number valid however narrow the view is.
    return std::clamp(static_cast<int>((width - kSpacing) / (kTileSide + kSpacing)), 1, kMaxColumns);
}

void PickerAssetsController::viewDidLoad() {
    auto table = tableView();
    // Each tile starts one spacing below the row's top, so 4 + 75 = 79 leaves an even gap between
    // rows.
    table->setRowHeight(kTileSide + kSpacing);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setAllowsSelection(false);
}

int PickerAssetsController::tableViewNumberOfRowsInSection(UITableView&, int) {
    const auto perRow = static_cast<std::size_t>(columns());
    // Rounds up so that a part-filled last row counts: 9 assets at 4 per row give (9 + 3) / 4 = 3,
    // and no assets give 0.
    return static_cast<int>((assets_.size() + perRow - 1) / perRow);
}

std::shared_ptr<UITableViewCell> PickerAssetsController::makeRowCell() {
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kAssetRowIdentifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // The table keeps its cells and they keep their tiles, so a strong capture in a tile's action
    // would form a cycle back to this controller.
    std::weak_ptr<PickerAssetsController> weak =
        std::static_pointer_cast<PickerAssetsController>(shared_from_this());
    for (int column = 0; column < kMaxColumns; ++column) {
        auto tile = std::make_shared<UIButton>(
            CGRect{{kSpacing + column * (kTileSide + kSpacing), kSpacing}, {kTileSide, kTileSide}});
        // The offset keeps column 0 clear of tag 0, which views have by default and a tag search
        // could match first.
        tile->setTag(kFirstTileTag + column);
        tile->addTarget(weak, [weak](UIControl& control) {
            if (auto self = weak.lock()) self->tileTapped(static_cast<const UIButton&>(control));
        });
        cell->contentView()->addSubview(tile);
    }
    return cell;
}

std::shared_ptr<UITableViewCell> PickerAssetsController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kAssetRowIdentifier);
    if (!cell) cell = makeRowCell();
    const int perRow = columns();
    // Visits all the tiles, not just perRow of them, because a reused cell may have been filled
    // for a fuller row or a wider view.
    for (int column = 0; column < kMaxColumns; ++column) {
        auto tile = std::static_pointer_cast<UIButton>(cell->contentView()->viewWithTag(kFirstTileTag + column));
        // With four columns, row 2 and column 1 give asset 9.
        const auto index = static_cast<std::size_t>(indexPath.row()) * perRow + column;
        const bool used = column < perRow && index < assets_.size();
        tile->setHidden(!used);
        if (used) fillTile(*tile, index);
    }
    return cell;
}

void PickerAssetsController::fillTile(UIButton& tile, std::size_t index) {
    const stores::Asset& asset = *assets_[index];
    tile.setAccessibilityLabel(asset.defaultRepresentation().filename());
    // Replaces the entry from the tile's earlier use, so that a tap picks what it shows now.
    tileAssets_[&tile] = index;
    if (isMovie(asset)) {
        // Both branches set the image, colour and title, since a reused tile may have shown the
        // other kind of asset.
        tile.setBackgroundImage(nullptr);
        tile.setBackgroundColor(UIColor::darkGrayColor());
        tile.setTitle(kMovieMark);
        return;
    }
    tile.setTitle(std::nullopt);
    tile.setBackgroundColor(UIColor::lightGrayColor());
    const auto thumbnail = asset.thumbnail();
    tile.setBackgroundImage(thumbnail ? UIImageFromLibrary::image(*thumbnail) : nullptr);
}

std::shared_ptr<UIView> PickerAssetsController::tileForAsset(std::size_t index) {
    auto table = tableView();
    const int perRow = columns();
    // The reverse of the index rule used to fill cells: at four columns asset 9 is in row 2, under
    // tag 1001.
    const NSIndexPath path(static_cast<int>(index / perRow), 0);
    auto cell = table->cellForRowAtIndexPath(path);
    if (!cell) return nullptr;
    return cell->contentView()->viewWithTag(kFirstTileTag + static_cast<int>(index % perRow));
}

void PickerAssetsController::tileTapped(const UIButton& tile) {
    const auto found = tileAssets_.find(&tile);
    if (found == tileAssets_.end()) return;
    if (auto picker = picker_.lock()) picker->pickFile(assets_[found->second]->defaultRepresentation().filePath());
}

}  // namespace velora::platform::ui

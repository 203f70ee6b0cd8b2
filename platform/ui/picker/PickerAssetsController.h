#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/stores/Asset.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/ui/controllers/UITableViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIButton;
class UIImagePickerController;

// The picker's grid of one group's assets, oldest first, as rows of square
// tiles: a photo shows its thumbnail (from the library's thumbnail cache), a
// movie a dark tile with a play mark. As many tiles go in a row as the
// width holds (four in the picker's popover). Only the rows in view have
// tiles, so a group of any size costs the same to show. A tap on a tile
// picks its asset. Main thread only.
class PickerAssetsController : public UITableViewController {
public:
    static constexpr CGFloat kTileSide = 75;
    static constexpr CGFloat kSpacing = 4;
    static constexpr const char* kMovieMark = "▶";

    PickerAssetsController(std::weak_ptr<UIImagePickerController> picker, const stores::AssetsGroupRef& group);

    std::size_t numberOfAssets() const { return assets_.size(); }
    const stores::AssetRef& assetAt(std::size_t index) const { return assets_[index]; }
    // The tile showing the asset, while its row is in view.
    std::shared_ptr<UIView> tileForAsset(std::size_t index);
    int columns();

    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;

private:
    std::weak_ptr<UIImagePickerController> picker_;
    std::vector<stores::AssetRef> assets_;
    // What each tile shows now: reused rows show other assets.
    std::unordered_map<const UIButton*, std::size_t> tileAssets_;

    std::shared_ptr<UITableViewCell> makeRowCell();
    void fillTile(UIButton& tile, std::size_t index);
    void tileTapped(const UIButton& tile);
};

}  // namespace velora::platform::ui

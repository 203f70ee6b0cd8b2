/*
 * Lays a row of photo views out on a reusable cell, where setAssets swaps the list and the next
 * layout pass attaches the views and loads their pictures.
 */
#include "Classes/photos/picker/ApAssetCell.h"

#include <algorithm>

namespace velora::app {

ApAssetCell::ApAssetCell(std::vector<std::shared_ptr<ApAsset>> assets, std::string reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setAssets(std::move(assets));
}

void ApAssetCell::setAssets(std::vector<std::shared_ptr<ApAsset>> assets) {
    for (const auto& shown : rowAssets_) {
        // A photo present in both the old and the new row keeps its picture.
        if (std::find(assets.begin(), assets.end(), shown) == assets.end()) shown->dropThumbnail();
        // Another cell may have adopted the view since, and it must not be pulled out of there.
        if (shown->superview().get() == this) shown->removeFromSuperview();
    }
    rowAssets_ = std::move(assets);
    setNeedsLayout();
}

void ApAssetCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    // Four photos start at 4, 83, 162 and 241, so the last ends at 316.
    CGFloat x = kFirstX;
    for (const auto& asset : rowAssets_) {
        asset->setFrame({{x, kTop}, {ApAsset::kSide, ApAsset::kSide}});
        asset->showThumbnail();
        if (asset->superview().get() != this) addSubview(asset);
        x += kStep;
    }
}

}  // namespace velora::app

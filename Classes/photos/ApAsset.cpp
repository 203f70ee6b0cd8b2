/*
 * Shows one photo library asset as a square tile that a tap selects or deselects. The image can be
 * loaded and dropped repeatedly, while the selection is kept solely in the visibility of the
 * overlay.
 */
#include "Classes/photos/ApAsset.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace velora::app {

std::shared_ptr<ApAsset> ApAsset::initWithAsset(AssetRef asset) {
    auto view = std::make_shared<ApAsset>(std::move(asset));
    // Runs after construction because build calls shared_from_this, which needs an owning
    // shared_ptr.
    view->build();
    return view;
}

ApAsset::ApAsset(AssetRef asset) : UIView(CGRect{}), asset_(std::move(asset)) {}

void ApAsset::build() {
    thumbnailView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, {kSide, kSide}});
    thumbnailView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    addSubview(thumbnailView_);
    overlayView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, {kSide, kSide}});
    overlayView_->setImage(UIImage::imageNamed(kOverlayImage));
    overlayView_->setHidden(true);
    addSubview(overlayView_);

    // The view holds the recognizer and its closure, so a strong capture would keep the view alive
    // forever.
    const std::weak_ptr<ApAsset> weak = std::static_pointer_cast<ApAsset>(shared_from_this());
    addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(weak, [weak](UIGestureRecognizer&) {
        if (auto view = weak.lock()) view->toggleSelection();
    }));
}

void ApAsset::showThumbnail() {
    // An image already shown is not loaded again; dropThumbnail clears it, which makes the next
    // call load afresh.
    if (thumbnailView_->image() || !asset_) return;
    const auto thumbnail = asset_->thumbnail();
    if (thumbnail) thumbnailView_->setImage(UIImage::imageWithLibraryImage(*thumbnail));
}

void ApAsset::dropThumbnail() { thumbnailView_->setImage(nullptr); }

void ApAsset::toggleSelection() { selectedSet(!selected()); }

bool ApAsset::selected() const { return !overlayView_->isHidden(); }

void ApAsset::selectedSet(bool selected) { overlayView_->setHidden(!selected); }

}  // namespace velora::app

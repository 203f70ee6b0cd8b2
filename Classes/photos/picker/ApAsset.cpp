/*
 * Keeps one photo's mark and picture apart from the image views that display them. A tap goes
 * through toggleSelection to selectedSet, which stores the mark and updates the overlay if there
 * is one. showThumbnail builds the two image views on first use and fills in the picture, and
 * dropThumbnail releases only the picture.
 */
#include "Classes/photos/picker/ApAsset.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"
#include "platform/ui/picker/UIImageFromLibrary.h"

namespace velora::app {

// The recognizer is added here because its weak pointer needs a view already owned by a
// shared_ptr. A view made through the constructor alone does not react to taps.
std::shared_ptr<ApAsset> ApAsset::initWithAsset(AssetRef asset) {
    auto view = std::make_shared<ApAsset>(std::move(asset));
    const std::weak_ptr<ApAsset> weak = view;
    view->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(weak, [weak](UIGestureRecognizer&) {
        if (auto shown = weak.lock()) shown->toggleSelection();
    }));
    return view;
}

ApAsset::ApAsset(AssetRef asset) : UIView(CGRect{}), asset_(std::move(asset)) {}

void ApAsset::build() {
    thumbnailView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, {kSide, kSide}});
    thumbnailView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    addSubview(thumbnailView_);
    overlayView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, {kSide, kSide}});
    overlayView_->setImage(UIImage::imageNamed(kOverlayImage));
    // The mark may have been set before the overlay existed, so its state is read here.
    overlayView_->setHidden(!selected_);
    addSubview(overlayView_);
}

void ApAsset::showThumbnail() {
    if (!thumbnailView_) build();
    // If the library has no thumbnail the image stays null, so the next call asks again.
    if (thumbnailView_->image() || !asset_) return;
    const auto thumbnail = asset_->thumbnail();
    if (thumbnail) thumbnailView_->setImage(UIImageFromLibrary::image(*thumbnail));
}

void ApAsset::dropThumbnail() {
    if (thumbnailView_) thumbnailView_->setImage(nullptr);
}

void ApAsset::toggleSelection() { selectedSet(!selected()); }

void ApAsset::selectedSet(bool selected) {
    selected_ = selected;
    if (overlayView_) overlayView_->setHidden(!selected);
}

}  // namespace velora::app

/*
 * Fits a picture into a tile and pulls an overdone pinch back into range. getImage and
 * resetNewFrame share one fitting step, which starts from scale 1. A picture stored through
 * setImage appears only at the next such fit.
 */
#include "Classes/photos/collage/MyScrollView.h"

namespace velora::app {

std::shared_ptr<MyScrollView> MyScrollView::initWithFrame(CGRect frame) {
    auto tile = std::make_shared<MyScrollView>(frame);
    // The delegate needs a shared_ptr to the tile, which does not exist until construction is
    // over.
    tile->setDelegate(std::shared_ptr<UIScrollViewDelegate>(tile, tile.get()));
    return tile;
}

MyScrollView::MyScrollView(CGRect frame)
    : UIScrollView(frame), imageView_(std::make_shared<UIImageView>(kImageViewFrame)) {
    setMinimumZoomScale(kMinimumZoomScale);
    setMaximumZoomScale(kMaximumZoomScale);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    imageView_->setBackgroundColor(UIColor::clearColor());
    addSubview(imageView_);
}

void MyScrollView::getImage(const UIImageRef& picture) {
    image_ = picture;
    resetNewFrame(frame());
}

void MyScrollView::resetNewFrame(CGRect frame) {
    setZoomScale(1);
    setFrame(frame);
    const CGSize tile = frame.size;
    const CGSize picture = image_ ? image_->size() : CGSize{};
    const bool smallerThanTile = picture.width < tile.width || picture.height < tile.height;
    // No picture counts as size zero and lands here, so the divisions below get positive picture
    // sizes.
    if (smallerThanTile || picture.width <= 0 || picture.height <= 0) {
        imageView_->setFrame({{0, 0}, picture});
        imageView_->setCenter({tile.width / 2, tile.height / 2});
        setContentSize(tile);
    } else {
        // For example, 800 by 400 in a 200 by 200 tile: 4 >= 2, so the height fits and it shows at
        // 400 by 200.
        const bool fitHeight = picture.width / tile.width >= picture.height / tile.height;
        const CGSize shown = fitHeight ? CGSize{picture.width * tile.height / picture.height, tile.height}
                                       : CGSize{tile.width, picture.height * tile.width / picture.width};
        imageView_->setFrame({{0, 0}, shown});
        setContentSize({shown.width + kSlack, shown.height + kSlack});
    }
    imageView_->setImage(image_);
}

void MyScrollView::scrollViewDidEndZooming(UIScrollView&, UIView*, CGFloat scale) {
    if (scale > kSettledMaximumZoomScale) setZoomScale(kSettledMaximumZoomScale, true);
    else if (scale < kMinimumZoomScale) setZoomScale(kMinimumZoomScale, true);
}

void MyScrollView::touchesBegan(const UITouches& touches, const UIEvent& event) {
    // The flag stays set after the touch ends, until setSelect(false).
    select_ = true;
    UIScrollView::touchesBegan(touches, event);
}

}  // namespace velora::app

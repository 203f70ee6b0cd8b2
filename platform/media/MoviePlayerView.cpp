/*
 * Shows movie pictures in an image view that fills a black, clipping view and keeps their
 * proportions.
 */
#include "platform/media/MoviePlayerView.h"

namespace velora::platform::media {

MoviePlayerView::MoviePlayerView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::blackColor());
    setClipsToBounds(true);
    pictureView_ = std::make_shared<UIImageView>(bounds());
    pictureView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    // Lets the picture follow later size changes, which matters as the controller creates this
    // view with an empty frame.
    pictureView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(pictureView_);
}

void MoviePlayerView::showPicture(std::shared_ptr<const graphics::Bitmap> picture) {
    if (!picture) return;
    pictureView_->setImage(std::make_shared<UIImage>(graphics::Image(std::move(picture), 1.0, graphics::ImageOrientation::Up, false)));
    setNeedsDisplay();
}

}  // namespace velora::platform::media

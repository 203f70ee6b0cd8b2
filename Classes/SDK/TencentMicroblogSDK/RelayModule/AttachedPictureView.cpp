/*
 * Rebuilds a thumbnail from two tagged subviews on each call of setAttachedImage and sends taps on
 * either one through BtnClicked to the delegate. Both handlers are registered with
 * shared_from_this, so the view must be owned by a shared_ptr before an image is set.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureView.h"

#include "platform/ui/gestures/UITapGestureRecognizer.h"

namespace velora::app {

void AttachedPictureView::setAttachedImage(const UIImageRef& image) {
    if (auto previous = viewWithTag(kPictureTag)) previous->removeFromSuperview();
    auto picture = std::make_shared<UIImageView>(kPictureFrame);
    picture->setImage(image);
    picture->setTag(kPictureTag);
    picture->setUserInteractionEnabled(true);
    picture->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(
        shared_from_this(), [this](UIGestureRecognizer&) { imageTaped(); }));
    addSubview(picture);

    // The frame button is made anew after the picture so that it ends up in front; an old one left
    // in place would lie behind the new picture.
    if (auto previous = viewWithTag(kFrameButtonTag)) previous->removeFromSuperview();
    auto frameButton = UIButton::buttonWithType(UIButtonType::Custom);
    frameButton->setFrame(bounds());
    frameButton->setTag(kFrameButtonTag);
    const UIImageRef frameImage = UIImage::imageNamed("composeImageFrame.png");
    frameButton->setImage(frameImage, UIControlStateNormal);
    frameButton->setImage(frameImage, UIControlStateHighlighted);
    frameButton->addTarget(shared_from_this(), [this](UIControl&) { BtnClicked(); });
    addSubview(frameButton);
}

void AttachedPictureView::BtnClicked() {
    if (auto delegate = delegate_.lock()) delegate->AttachedPictureViewClicked(*this);
}

void AttachedPictureView::imageTaped() { BtnClicked(); }

}  // namespace velora::app

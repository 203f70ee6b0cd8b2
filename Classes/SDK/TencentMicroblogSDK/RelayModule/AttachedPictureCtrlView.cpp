/*
 * Shows an attached picture at preview size and passes taps on its delete controls to the
 * delegate. The constructor makes only the frame view; each attachImage resizes it for the new
 * picture and replaces the picture, button and touch area, found by their tags. Replacing a button
 * calls shared_from_this, so the view must already be owned by a shared_ptr when a picture is
 * attached.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlView.h"

namespace velora::app {

namespace {

// Pictures this close to the side are fitted too.
constexpr CGFloat kFitThreshold = 179.99;

}  // namespace

AttachedPictureCtrlView::AttachedPictureCtrlView(CGRect frame) : UIView(frame) {
    baseView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, frame.size});
    addSubview(baseView_);
    setUserInteractionEnabled(true);
}

// Scales by the larger side: 360 x 240 becomes 180 x 120, while 100 x 50 stays as it is. The
// divisor is at least 179.99, since smaller sizes have already returned, so it is not zero.
CGSize AttachedPictureCtrlView::fittedSize(CGSize size) {
    if (size.height < kFitThreshold && size.width < kFitThreshold) return size;
    if (size.width > size.height) return {kSide, size.height * kSide / size.width};
    return {size.width * kSide / size.height, kSide};
}

void AttachedPictureCtrlView::attachImage(const UIImageRef& image) {
    if (auto previous = baseView_->viewWithTag(kPictureTag)) previous->removeFromSuperview();
    const CGSize size = fittedSize(image ? image->size() : CGSize{0, 0});
    const CGPoint origin{(kSide - size.width) / 2, (kSide - size.height) / 2};
    baseView_->setFrame({origin, size});
    baseView_->setImage(UIImage::imageNamed("composepic_biankuang.png"));
    baseView_->setUserInteractionEnabled(true);

    auto picture = std::make_shared<UIImageView>(CGRect{{3, 3}, {size.width - 6, size.height - 6}});
    picture->setTag(kPictureTag);
    picture->layer().setCornerRadius(3);
    picture->setClipsToBounds(true);
    picture->setUserInteractionEnabled(true);
    picture->setImage(image);
    baseView_->addSubview(picture);

    // The picture's corner falls inside the button: for a 180 x 120 picture the origin is (0, 30)
    // and the button covers -8 to 12 across and 22 to 42 down.
    replaceButton(kDeleteButtonTag, {{origin.x - 8, origin.y - 8}, {20, 20}},
                  UIImage::imageNamed("composeImageDel.png"));
    // Added last, so it lies over the small button and takes its taps; both call BtnClicked.
    replaceButton(kTouchAreaTag, {{origin.x - 10, origin.y - 10}, {58, 58}}, nullptr);
}

void AttachedPictureCtrlView::replaceButton(int tag, CGRect frame, const UIImageRef& image) {
    if (auto previous = viewWithTag(tag)) previous->removeFromSuperview();
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTag(tag);
    if (image) {
        button->setImage(image, UIControlStateNormal);
        button->setImage(image, UIControlStateHighlighted);
    }
    button->addTarget(shared_from_this(), [this](UIControl&) { BtnClicked(); });
    addSubview(button);
}

void AttachedPictureCtrlView::BtnClicked() {
    if (auto delegate = delegate_.lock()) delegate->picCtrlViewDelBtnClicked(*this);
}

}  // namespace velora::app

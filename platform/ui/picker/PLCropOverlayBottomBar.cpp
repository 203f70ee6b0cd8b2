/*
 * Lays out the camera bar's four buttons once, in the constructor, from the frame it is given. The
 * review pair sits in a hidden view, the shutter and cancel buttons in an image view, and both
 * containers fill the bar. The buttons get no targets here; the owner of the bar adds them through
 * the accessors.
 */
#include "platform/ui/picker/PLCropOverlayBottomBar.h"

#include "platform/ui/UILabel.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kButtonWidth = 100;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kMargin = 20;

std::shared_ptr<UIButton> barButton(CGRect frame, const char* title) {
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame(frame);
    button->setTitle(title);
    return button;
}

}  // namespace

PLCropOverlayBottomBar::PLCropOverlayBottomBar(CGRect frame)
    : UIView(frame),
      reviewButtons_(std::make_shared<UIView>(bounds())),
      shutterBar_(std::make_shared<UIImageView>(bounds())) {
    setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    // Centres the buttons vertically: at kHeight, (96 - 44) / 2 puts their top at 26.
    const CGFloat buttonTop = (frame.size.height - kButtonHeight) / 2;
    // Shown once a picture is taken; this camera hands its picture over at once.
    reviewButtons_->setHidden(true);
    reviewButtons_->addSubview(barButton({{kMargin, buttonTop}, {kButtonWidth, kButtonHeight}}, "重拍"));
    reviewButtons_->addSubview(barButton(
        {{frame.size.width - kMargin - kButtonWidth, buttonTop}, {kButtonWidth, kButtonHeight}}, "使用"));
    // In UIKit an image view takes no touches by default, which would leave the buttons inside it
    // dead.
    shutterBar_->setUserInteractionEnabled(true);
    shutterButton_ = barButton({{(frame.size.width - kButtonWidth) / 2, buttonTop}, {kButtonWidth, kButtonHeight}},
                               "拍照");
    cancelButton_ = barButton({{kMargin, buttonTop}, {kButtonWidth, kButtonHeight}}, "取消");
    shutterBar_->addSubview(shutterButton_);
    shutterBar_->addSubview(cancelButton_);
    // This order makes the review buttons subview 0 and the shutter bar subview 1.
    addSubview(reviewButtons_);
    addSubview(shutterBar_);
}

}  // namespace velora::platform::ui

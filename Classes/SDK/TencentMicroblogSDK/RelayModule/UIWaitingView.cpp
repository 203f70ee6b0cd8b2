/*
 * Lays out a panel, a spinner and a title from the frame given at construction and switches them
 * on and off together. startActivityLoading and endActivityLoading are a pair, setting the view,
 * the spinner and the network indicator to the same state.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UIWaitingView.h"

#include "platform/ui/UIApplication.h"

namespace velora::app {

namespace {

constexpr CGFloat kIndicatorSide = 35;

}  // namespace

UIWaitingView::UIWaitingView(CGRect frame) : UIView(frame) {
    const CGFloat width = frame.size.width;
    auto panel = std::make_shared<UIView>(CGRect{{0, 0}, frame.size});
    panel->setBackgroundColor(UIColor::blackColor());
    panel->layer().setCornerRadius(3);
    // The alpha applies to the panel alone; the spinner and the title are its siblings and stay
    // opaque.
    panel->setAlpha(0.7);
    panel->setTag(kPanelTag);
    addSubview(panel);

    indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    // A frame 160 wide puts the spinner at x = 62.5. Positions are worked out only here, so the
    // constructor needs the final size.
    indicator_->setFrame({{(width - kIndicatorSide) / 2, 30}, {kIndicatorSide, kIndicatorSide}});
    indicator_->setTag(kIndicatorTag);
    addSubview(indicator_);

    label_ = std::make_shared<UILabel>(CGRect{{0, 100}, {width, 16}});
    label_->setTag(kLabelTag);
    label_->setTextColor(UIColor::whiteColor());
    label_->setFont(UIFont::systemFontOfSize(16));
    label_->setTextAlignment(UITextAlignment::Center);
    label_->setBackgroundColor(UIColor::clearColor());
    addSubview(label_);
    setHidden(true);
}

void UIWaitingView::startActivityLoading() {
    setHidden(false);
    indicator_->startAnimating();
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(true);
}

void UIWaitingView::endActivityLoading() {
    setHidden(true);
    indicator_->stopAnimating();
    // The indicator belongs to the whole application, so a start without its matching end would
    // leave it on.
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false);
}

void UIWaitingView::setTitle(const std::string& title) { label_->setText(title); }

}  // namespace velora::app

/*
 * Shows a two-picture switch and plays its flips one after another. A tap goes through
 * buttonPressed to toggle, which changes the state and starts the slide; slideEnded then tells the
 * delegate and starts the next flip if more taps are waiting. hitCount_ links these steps,
 * counting the running flip together with the waiting ones.
 */
#include "Classes/uikit/CustomUISwitch.h"

#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGRect kSwitchBackgroundFrame{{0, -1}, {282, 33}};
constexpr CGRect kThumbFrame{{1, -1}, {282, 33}};

std::shared_ptr<UIImageView> leftAlignedImage(const char* name, CGRect frame) {
    auto view = std::make_shared<UIImageView>(UIImage::imageNamed(name));
    view->setFrame(frame);
    view->setContentMode(UIViewContentMode::Left);
    return view;
}

void moveTo(UIView& view, CGFloat x) {
    CGRect frame = view.frame();
    frame.origin.x = x;
    view.setFrame(frame);
}

}  // namespace

CustomUISwitch::CustomUISwitch(CGRect frame) : UIControl({frame.origin, kSize}) {
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
    setAutoresizesSubviews(false);
    setAutoresizingMask(UIViewAutoresizingNone);
    setOpaque(true);
    backgroundImage_ = leftAlignedImage(kBackgroundImage, kSwitchBackgroundFrame);
    switchImage_ = leftAlignedImage(kOnImage, kThumbFrame);
    backgroundImage_->addSubview(switchImage_);
    addSubview(backgroundImage_);
}

std::shared_ptr<CustomUISwitch> CustomUISwitch::initWithFrame(CGRect frame) {
    auto toggle = std::make_shared<CustomUISwitch>(frame);
    // The action captures a raw pointer because a shared one, stored inside the switch, would keep
    // the switch alive for good.
    toggle->addTarget(toggle, [raw = toggle.get()](UIControl&) { raw->buttonPressed(); },
                      UIControlEventTouchUpInside);
    return toggle;
}

void CustomUISwitch::buttonPressed() {
    // Only the tap that finds the count at 0 starts a slide. Three quick taps raise it to 3, and
    // the slide ends then take it to 2, 1 and 0, giving three flips.
    if (hitCount_++ == 0) toggle();
}

void CustomUISwitch::toggle() {
    on_ = !on_;
    animateWithDuration(kToMiddleSeconds, [this] { moveTo(*switchImage_, kMiddleX); });
    // The slide to the end takes the thumb over from the slide to the middle.
    animateWithDuration(
        kToEndSeconds, [this] { showThumbAtEnd(); },
        [weak = weak_from_this()](bool) {
            if (auto toggle = std::static_pointer_cast<CustomUISwitch>(weak.lock())) toggle->slideEnded();
        });
}

void CustomUISwitch::drawThumbForState() {
    switchImage_->setImage(UIImage::imageNamed(on_ ? kOnImage : kOffImage));
    moveTo(*switchImage_, on_ ? kOnX : kOffX);
}

void CustomUISwitch::showThumbAtEnd() {
    drawThumbForState();
    backgroundImage_->setImage(UIImage::imageNamed(kBackgroundImage));
}

void CustomUISwitch::slideEnded() {
    // The delegate is told before the count drops, so a tap handled during the call is queued
    // instead of starting a second slide.
    if (auto listener = delegate_.lock()) listener->valueChangedInView(*this);
    if (--hitCount_ > 0) toggle();
}

void CustomUISwitch::setOn(bool, bool) { drawThumbForState(); }

}  // namespace velora::app

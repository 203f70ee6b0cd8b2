/*
 * Shows one grid picture through the loader and reports taps and long presses to the controller. A
 * request is answered from memory at once or later through the delegate callback, which looks up
 * requestString_ again when one is set, since the view may have been reused meanwhile. Select mode
 * is the shared flag in Common, while the controller keeps the selected indexes and the view only
 * its mark, so both have to be toggled together. The video parts are built once and then attached
 * or detached as the layout needs.
 */
#include "Classes/photos/browser/PbThumbView.h"

#include <algorithm>
#include <cmath>

#include "Classes/photos/browser/PbThumbsViewController.h"
#include "Classes/session/Common.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/gestures/UILongPressGestureRecognizer.h"

namespace velora::app {

namespace {

std::shared_ptr<UILabel> stripLabel(CGRect frame, UITextAlignment alignment) {
    auto label = std::make_shared<UILabel>(frame);
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

PbThumbView::PbThumbView(CGRect frame, CiWebImageManager* manager)
    : UIButton(frame),
      frontImageView_(std::make_shared<UIImageView>(kFrontImageFrame)),
      myImageView_(std::make_shared<UIImageView>(kMarkFrame)),
      manager_(manager) {
    setBackgroundImage(UIImage::imageNamed(kBackgroundImage));
    setClipsToBounds(false);
    // Filling the tile makes a picture of another shape overflow it, so this inner view clips
    // although the button does not.
    frontImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    frontImageView_->setClipsToBounds(true);
    addSubview(frontImageView_);
    myImageView_->setImage(UIImage::imageNamed(kMarkImage));
    myImageView_->setHidden(true);
    addSubview(myImageView_);
    buildVideoExtras();
    listenToTouches();
}

// Builds the parts without attaching them. They have to exist from construction on, because
// removePic and hasPlayPic use moviePic_ unchecked.
void PbThumbView::buildVideoExtras() {
    moviePic_ = std::make_shared<UIImageView>(kPlayIconFrame);
    moviePic_->setImage(UIImage::imageNamed(kPlayImage));
    labelView_ = std::make_shared<UIImageView>(kStripFrame);
    labelView_->setImage(UIImage::imageNamed(kStripImage));
    nameLabel_ = stripLabel(kNameFrame, UITextAlignment::Left);
    sizeLabel_ = stripLabel(kSizeFrame, UITextAlignment::Right);
}

// The actions find the thumbnail through the sender; their target is a part
// the view owns, alive as long as it is.
void PbThumbView::listenToTouches() {
    addTarget(frontImageView_, [](UIControl& sender) { static_cast<PbThumbView&>(sender).didTouch(); });
    auto press = std::make_shared<UILongPressGestureRecognizer>();
    press->setMinimumPressDuration(kLongPressSeconds);
    press->addTarget(frontImageView_, [](UIGestureRecognizer& recognizer) {
        if (auto* view = dynamic_cast<PbThumbView*>(recognizer.attachedView())) view->longPressAction(recognizer);
    });
    addGestureRecognizer(press);
}

CiWebImageManager& PbThumbView::manager() const {
    return manager_ ? *manager_ : CiWebImageManager::sharedManager();
}

// The longer side in pixels, rounded up so that the picture is not short of the tile: 130 points
// at a screen scale of 2 give 260.
ReductionTarget PbThumbView::tileTarget() {
    const CGFloat side = std::max(kFrontImageFrame.size.width, kFrontImageFrame.size.height);
    return {CiImageCache::decodedSideLimit(), static_cast<int>(std::ceil(side * UIScreen::mainScreen().scale()))};
}

void PbThumbView::setImageWithURL(const std::optional<Url>& url) { setImageWithURL(url, nullptr); }

// A picture on disk comes through the loader like a download, so that no
// file is decoded here on the main thread.
void PbThumbView::setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder) {
    manager().cancelForDelegate(this);
    if (url) {
        // A held picture returns before the placeholder is set, so the placeholder does not flash.
        if (UIImageRef image = manager().heldImageWithURL(*url, tileTarget())) return setThumbImage(image);
    }
    // A null placeholder leaves the present picture showing until an answer comes.
    if (placeholder) setThumbImage(placeholder);
    // The loader holds the view while it waits, as the platform's would.
    if (url) {
        manager().downloadWithURL(url, std::shared_ptr<CiWebImageManagerDelegate>(shared_from_this(), this),
                                  tileTarget());
    }
}

void PbThumbView::webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) {
    // With a requestString_ set, the delivered picture is not used directly, as it may belong to
    // the cell this view served before.
    if (requestString_.empty()) return setThumbImage(image);
    std::weak_ptr<UIView> view = weak_from_this();
    // The weak pointer is checked before `this` is used, as the view may be gone when the timer
    // fires.
    RunLoop::main().performAfter(kDelayedImageTime, [view, this] {
        if (view.lock()) setImageDelayTime();
    });
}

// An address that does not parse, or a picture not held in memory, leaves the present picture
// unchanged.
void PbThumbView::setImageDelayTime() {
    const auto address = Url::parse(requestString_);
    if (!address) return;
    if (UIImageRef image = manager().heldImageWithURL(*address, tileTarget())) setThumbImage(image);
}

void PbThumbView::setHasBorder(bool hasBorder) {
    if (hasBorder) {
        layer().setBorderWidth(1);
        layer().setBorderColor(UIColor::colorWithWhite(0.85, 1));
    } else {
        // Only the colour is cleared; the width stays as it was, and a clear border does not show.
        layer().setBorderColor(UIColor::clearColor());
    }
    setNeedsDisplay();
}

void PbThumbView::setSelec() { myImageView_->setHidden(!myImageView_->isHidden()); }

void PbThumbView::addPlayPic() {
    addSubview(moviePic_);
    addSubview(labelView_);
    labelView_->addSubview(nameLabel_);
    labelView_->addSubview(sizeLabel_);
}

// The labels stay inside the strip, so only the two outer views are detached. Calling this on a
// view without them does nothing, which lets the grid call it for plain cells too.
void PbThumbView::removePic() {
    moviePic_->removeFromSuperview();
    labelView_->removeFromSuperview();
}

void PbThumbView::didTouch() {
    auto screen = controller();
    if (!screen) return;
    if (Common::sharedManager().isEditing()) {
        // Both calls toggle: a second tap on tag 4 takes index 4 out of the selection and hides
        // the mark again.
        screen->setSelect(tag());
        setSelec();
    } else {
        screen->didSelectThumbAtIndex(tag());
    }
}

void PbThumbView::longPressAction(UIGestureRecognizer& recognizer) {
    // One press reports several states; acting on the first alone selects while the finger is
    // still down.
    if (recognizer.state() != UIGestureRecognizerState::Began) return;
    auto screen = controller();
    Common& common = Common::sharedManager();
    if (!screen || common.isEditing()) return;
    // Held: the screen may rebuild the grid while it hears the notification.
    std::shared_ptr<UIView> self = shared_from_this();
    NotificationCenter::defaultCenter().post(kLongPressNotification);
    // The controller's handler for the notification puts up the select mode bars but leaves this
    // flag alone, so it is set here.
    common.setIsEditing(true);
    screen->setSelect(tag());
    setSelec();
}

}  // namespace velora::app

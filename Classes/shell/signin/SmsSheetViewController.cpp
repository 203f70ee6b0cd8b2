/*
 * Presents the message composer and turns its result into a notice that removes itself. The
 * composer reports to this controller as its delegate, which closes it and shows the matching text
 * over its own view. The notice is not kept in a field: its tag is the only handle by which a new
 * notice or the timer finds it, so no other view on the screen may use that tag.
 */
#include "Classes/shell/signin/SmsSheetViewController.h"

#include "Classes/shell/signin/LandscapeOrientation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {

namespace {

constexpr CGFloat kNoticeCornerRadius = 5;
constexpr CGFloat kNoticeAlpha = 0.5;

const char* noticeFor(MessageComposeResult result) {
    switch (result) {
        case MessageComposeResult::Cancelled: return SmsSheetViewController::kCancelledNotice;
        case MessageComposeResult::Sent: return SmsSheetViewController::kSentNotice;
        case MessageComposeResult::Failed: return SmsSheetViewController::kFailedNotice;
    }
    // Reached only by a result outside the three named cases.
    return SmsSheetViewController::kNotSentNotice;
}

}  // namespace

bool SmsSheetViewController::canComposeSms() {
    // The class test comes first, so canSendText() is not asked where the composer does not exist.
    return MFMessageComposeViewController::isClassAvailable() && MFMessageComposeViewController::canSendText();
}

void SmsSheetViewController::displaySMSComposerSheet(const std::string& text, const std::string& recipient) {
    auto composer = std::make_shared<MFMessageComposeViewController>();
    // The cast is needed because shared_from_this() gives the base controller, while the composer
    // wants its delegate interface. No canComposeSms() test is made here; that is left to the
    // caller.
    composer->setMessageComposeDelegate(std::dynamic_pointer_cast<SmsSheetViewController>(shared_from_this()));
    composer->setBody(text);
    composer->setRecipients({recipient});
    presentViewController(composer, true);
}

void SmsSheetViewController::messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&,
                                                                            MessageComposeResult result) {
    dismissViewControllerAnimated(true);
    getMaskView(noticeFor(result));
}

void SmsSheetViewController::getMaskView(const std::string& text) {
    // Removes a notice that is still showing, so that two boxes with the same tag do not overlap.
    if (auto earlier = view()->viewWithTag(noticeTag_)) earlier->removeFromSuperview();
    const CGRect bounds = view()->bounds();
    auto notice = std::make_shared<UIView>(CGRect{{0, 0}, kNoticeSize});
    // The centre is in the view's own coordinates, hence the bounds and their origin. In a 540 ×
    // 620 view it is (270, 310), which puts the box's corner at (170, 260).
    notice->setCenter({bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
    // The transparency belongs to the background colour and not to the whole view, so the white
    // text stays opaque.
    notice->setBackgroundColor(UIColor::colorWithWhite(0, kNoticeAlpha));
    notice->layer().setCornerRadius(kNoticeCornerRadius);
    notice->setClipsToBounds(true);
    notice->setTag(noticeTag_);
    notice->addSubview(getMaskLabel(text));
    view()->addSubview(notice);
    // The 1.5 seconds become 1500 whole milliseconds. The weak pointer lets the controller go
    // before the delay ends.
    RunLoop::main().performAfter(std::chrono::milliseconds(static_cast<int>(kNoticeSeconds * 1000)),
                                 [weak = std::weak_ptr<UIViewController>(shared_from_this())] {
                                     auto self = std::static_pointer_cast<SmsSheetViewController>(weak.lock());
                                     if (self) self->handleTimer();
                                 });
}

std::shared_ptr<UILabel> SmsSheetViewController::getMaskLabel(const std::string& text) const {
    auto label = std::make_shared<UILabel>(CGRect{{0, 0}, kNoticeSize});
    label->setText(text);
    // Zero means no limit on lines, so a long notice wraps inside the box.
    label->setNumberOfLines(0);
    label->setTextAlignment(UITextAlignment::Center);
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

void SmsSheetViewController::handleTimer() {
    // The notice may already be gone, in which case there is nothing to remove.
    if (auto notice = view()->viewWithTag(noticeTag_)) notice->removeFromSuperview();
}

void SmsSheetViewController::showAlert() const {
    // The empty delegate means that nothing here is told when the alert is closed.
    std::make_shared<UIAlertView>(kAlertTitle, kNoNetworkMessage, std::weak_ptr<UIAlertViewDelegate>(),
                                  std::string(kOkTitle), std::vector<std::string>{})
        ->show();
}

bool SmsSheetViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return isLandscapeOrientation(orientation);
}

}  // namespace velora::app

/*
 * Builds a header whose labels, arrow and spinner are positioned from its bottom edge, and drives
 * them through one state machine. The owner must forward its scroll view's scroll and drag-end
 * events, and report the end of a load. Scrolling switches between normal and pulling, letting go
 * far enough enters loading, and the end-of-load call returns to normal. Each visual change goes
 * through setState, while the scroll methods adjust the content inset that keeps the header in
 * view during a load. The delegate is locked anew for each question, so it may disappear at any
 * time.
 */
#include "Classes/uikit/PullRefreshTableHeaderView.h"

#include <algorithm>
#include <numbers>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGFloat kRefreshLabelHeight = 20;

UIColor textColor() { return UIColor::colorWithRed(87 / 255.0, 108 / 255.0, 137 / 255.0, 1); }

std::shared_ptr<UILabel> refreshLabel(CGRect frame, const UIFont& font) {
    auto label = std::make_shared<UILabel>(frame);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label->setFont(font);
    label->setTextColor(textColor());
    label->setShadowColor(UIColor::colorWithWhite(0.9, 1));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(UITextAlignment::Center);
    return label;
}

// The English text serves as both lookup key and fallback, so an entry missing from the table
// still shows readable text.
std::string localized(const char* text) {
    return ResourceBundle::mainBundle().localizedStringForKey(text, text);
}

}  // namespace

PullRefreshTableHeaderView::PullRefreshTableHeaderView(CGRect frame) : UIView(frame) {
    const CGFloat width = frame.size.width;
    const CGFloat height = frame.size.height;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    setBackgroundColor(UIColor::colorWithRed(226 / 255.0, 231 / 255.0, 237 / 255.0, 1));
    // Offsets count back from the height, so the contents stay next to the table whatever the
    // header's height. With a height of 400 the date starts at 370 and the status line at 352.
    lastUpdatedLabel_ = refreshLabel({{0, height - 30}, {width, kRefreshLabelHeight}}, UIFont::systemFontOfSize(12));
    addSubview(lastUpdatedLabel_);
    statusLabel_ = refreshLabel({{0, height - 48}, {width, kRefreshLabelHeight}}, UIFont::boldSystemFontOfSize(13));
    addSubview(statusLabel_);
    arrowImage_ = std::make_shared<UIImageView>(UIImage::imageNamed(kArrowImage));
    arrowImage_->setFrame({{25, height - 65}, {30, 55}});
    arrowImage_->setContentMode(UIViewContentMode::ScaleAspectFit);
    addSubview(arrowImage_);
    activityView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    activityView_->setFrame({{25, height - 38}, {20, 20}});
    addSubview(activityView_);
    // No delegate is set yet, so this leaves the date label blank; the owner has to call
    // refreshLastUpdatedDate after setDelegate to show a date before the first refresh.
    setState(kNormal);
}

void PullRefreshTableHeaderView::turnArrow(CGFloat angle) {
    animateWithDuration(kFlipSeconds, [&] { arrowImage_->setTransform(CGAffineTransform::makeRotation(angle)); });
}

void PullRefreshTableHeaderView::setState(std::int32_t state) {
    switch (state) {
    case kPulling:
        statusLabel_->setText(localized(kReleaseText));
        turnArrow(std::numbers::pi);
        break;
    case kNormal:
        // state_ still holds the previous state here because it is assigned after the switch.
        // Moving that assignment up would stop the arrow from turning back.
        if (state_ == kPulling) turnArrow(0);
        statusLabel_->setText(localized(kPullText));
        activityView_->stopAnimating();
        arrowImage_->setHidden(false);
        arrowImage_->setTransform(CGAffineTransform::identity());
        refreshLastUpdatedDate();
        break;
    case kLoading:
        statusLabel_->setText(localized(kLoadingText));
        activityView_->startAnimating();
        arrowImage_->setHidden(true);
        break;
    default: break;
    }
    state_ = state;
}

void PullRefreshTableHeaderView::refreshLastUpdatedDate() {
    const auto delegate = delegate_.lock();
    const auto date = delegate ? delegate->pullRefreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
    // Without a delegate or a date only the label is cleared; the text saved by an earlier refresh
    // stays in the user defaults.
    if (!date) {
        lastUpdatedLabel_->setText("");
        return;
    }
    DateFormatter formatter(kDatePattern);
    formatter.setAMSymbol("AM");
    formatter.setPMSymbol("PM");
    const std::string text = format(kLastUpdatedFormat, formatter.stringFromDate(*date));
    lastUpdatedLabel_->setText(text);
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value(text), kLastRefreshKey);
    defaults.synchronize();
}

bool PullRefreshTableHeaderView::delegateIsLoading() {
    const auto delegate = delegate_.lock();
    return delegate && delegate->pullRefreshTableHeaderDataSourceIsLoading(*this);
}

void PullRefreshTableHeaderView::pullRefreshScrollViewDidScroll(UIScrollView& scrollView) {
    const CGFloat y = scrollView.contentOffset().y;
    if (state_ == kLoading) {
        // The inset follows the pull but stays between 0 and 60: an offset of -30 gives 30, -80
        // gives 60 and 20 gives 0. The table can thus scroll up over the header during a load.
        const CGFloat pulled = std::min(std::max(-y, CGFloat{0}), kLoadingInset);
        scrollView.setContentInset({pulled, 0, 0, 0});
        return;
    }
    if (!scrollView.isDragging()) return;
    const bool loading = delegateIsLoading();
    // The two tests leave out an offset of exactly -65, which keeps the current state. Nothing
    // changes while the delegate reports a load.
    if (state_ == kPulling && y > -kThreshold && y < 0 && !loading) {
        setState(kNormal);
    } else if (state_ == kNormal && y < -kThreshold && !loading) {
        setState(kPulling);
    }
    if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void PullRefreshTableHeaderView::pullRefreshScrollViewDidEndDragging(UIScrollView& scrollView) {
    // The offset decides here, not state_, and a release at exactly -65 counts. A load already
    // running blocks a second request.
    if (scrollView.contentOffset().y > -kThreshold || delegateIsLoading()) return;
    if (auto delegate = delegate_.lock()) delegate->pullRefreshTableHeaderDidTriggerRefresh(*this);
    setState(kLoading);
    animateWithDuration(0.2, [&] { scrollView.setContentInset({kLoadingInset, 0, 0, 0}); });
}

void PullRefreshTableHeaderView::pullRefreshScrollViewDataSourceDidFinishedLoading(UIScrollView& scrollView) {
    animateWithDuration(0.3, [&] { scrollView.setContentInset({}); });
    // Returning to normal asks the delegate for its date again, so the owner should update that
    // date before reporting the end of the load.
    setState(kNormal);
}

}  // namespace velora::app

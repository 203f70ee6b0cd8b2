/*
 * Runs a guide of four pages: loading it marks the first run as over, scrolling moves the
 * indicator picture, and coming to rest on the last page adds the button that leaves the guide.
 * Both scroll callbacks set the same frame, one following the finger directly and the other
 * settling it with a short animation.
 */
#include "Classes/shell/NewUserGuideViewController.h"

#include <cmath>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

// Whole offsets on the fourth page: 3 * 1024 = 3072 up to 4 * 1024 - 1 = 4095.
constexpr int kLastPageStart = 3072;
constexpr int kLastPageEnd = 4095;

}  // namespace

void NewUserGuideViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("scrollView", scrollView_);
    connections.outlet("imageNumImage", imageNumImage_);
}

// The key is written through at once, so that a kill on the first page does
// not show the guide again.
void NewUserGuideViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setContentSize(kContentSize);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value("0"), kFirstRunKey);
    defaults.synchronize();
}

void NewUserGuideViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    const CGFloat offset = scrollView.contentOffset().x;
    const CGFloat width = scrollView.contentSize().width;
    // An offset of 0 is the first page whatever the width, which spares a 0 / 0.
    CGFloat share = 0;
    // A width of 0 with a positive offset lands in this branch, so the division below has a
    // positive width. Negative offsets, as in a bounce at the left edge, keep the share at 0.
    if (offset > width) share = width / kPageWidth;
    else if (offset > 0) share = offset / width;
    // On the second page 1024 / 4096 is 0.25, and 0.25 * 43 * 4 moves the picture 43 points, one
    // step.
    imageNumImage_->setFrame({{share * kIndicatorStep * 4, 0}, kIndicatorSize});
}

void NewUserGuideViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    const auto offset = static_cast<long>(std::trunc(scrollView.contentOffset().x));
    UIView::beginAnimations(kIndicatorAnimation);
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
    UIView::setAnimationDuration(kIndicatorDuration);
    // Integer arithmetic, multiplied before dividing because 43 / 1024 alone would be 0. An offset
    // of 3072 gives 129, and 1500 gives 62.
    imageNumImage_->setFrame({{static_cast<CGFloat>(offset * static_cast<long>(kIndicatorStep) / 1024), 0}, kIndicatorSize});
    UIView::commitAnimations();
    if (offset >= kLastPageStart && offset <= kLastPageEnd) addStartButton();
}

void NewUserGuideViewController::addStartButton() {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(kStartButtonFrame);
    // The button belongs to a view this controller owns, so capturing a strong pointer would form
    // a cycle and keep the guide alive.
    button->addTarget(weak_from_this(), [weak = weak_from_this()](UIControl&) {
        if (auto self = std::static_pointer_cast<NewUserGuideViewController>(weak.lock())) self->beginFeel();
    });
    scrollView_->addSubview(button);
}

void NewUserGuideViewController::beginFeel() {
    if (AppContextManagement::shareAppContextManagement().isNewUser()) {
        dismissViewControllerAnimated(true);
        return;
    }
    // Without a navigation controller nothing is pushed and the guide stays.
    if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<UserLoginViewController>(UserLoginViewController::kNibName), true);
    }
}

bool NewUserGuideViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

}  // namespace velora::app

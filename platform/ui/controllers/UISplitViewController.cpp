/*
 * Lays out a master and a detail controller side by side and moves the master into a popover while
 * the interface is portrait. Rotation drives the switch: hiding makes a popover and a bar button
 * item and offers them to the delegate, showing drops both, and either way a loaded view is laid
 * out again. masterHidden_ is the state the layout reads, so both switches change it before laying
 * out.
 */
#include "platform/ui/controllers/UISplitViewController.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

bool isPortrait(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait || orientation == UIInterfaceOrientation::PortraitUpsideDown;
}

}  // namespace

void UISplitViewController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers) {
    assertMainThread();
    if (controllers.size() < 2) {
        throw Exception(NSInvalidArgumentException, "A split view needs a master and a detail view controller");
    }
    // Copied because viewControllers() returns the child list itself; a caller passing that in
    // would have it change under the loops below.
    const std::vector<std::shared_ptr<UIViewController>> incoming(controllers.begin(), controllers.begin() + 2);
    const bool shown = appearance() == UIViewControllerAppearance::Appeared ||
                       appearance() == UIViewControllerAppearance::Appearing;
    std::vector<std::shared_ptr<UIViewController>> leaving;
    // Runs over a copy, as removeFromParentViewController() changes the child list.
    for (const auto& child : std::vector(childViewControllers())) {
        if (std::find(incoming.begin(), incoming.end(), child) != incoming.end()) continue;
        leaving.push_back(child);
        if (shown) child->beginAppearanceTransition(false, false);
        if (child->isViewLoaded()) child->view()->removeFromSuperview();
        child->willMoveToParentViewController(nullptr);
        child->removeFromParentViewController();
    }
    std::vector<std::shared_ptr<UIViewController>> arriving;
    for (const auto& controller : incoming) {
        // Asked before the removal below, which clears the parent of kept controllers too. Going
        // from A and B to A and C, only C counts as arriving; A is re-added without appearance
        // calls.
        if (controller->parentViewController().get() != this) arriving.push_back(controller);
        // Re-added in order, so that the master comes first.
        controller->removeFromParentViewController();
        addChildViewController(controller);
        controller->didMoveToParentViewController(this);
    }
    for (const auto& child : leaving) child->endAppearanceTransition();
    if (isViewLoaded()) layoutColumns();
    if (!shown) return;
    // Comes after the layout, so an arriving detail view has its frame and superview when its
    // appearance begins.
    for (const auto& controller : arriving) controller->beginAppearanceTransition(true, false);
    for (const auto& controller : arriving) controller->endAppearanceTransition();
}

void UISplitViewController::setMasterColumnWidth(CGFloat width) {
    masterColumnWidth_ = width;
    if (isViewLoaded()) layoutColumns();
}

void UISplitViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
    layoutColumns();
}

void UISplitViewController::layoutColumns() {
    const auto& children = childViewControllers();
    if (children.size() < 2) return;
    const CGSize size = view()->bounds().size;
    std::shared_ptr<UIView> master = children[0]->view();
    std::shared_ptr<UIView> detail = children[1]->view();
    for (const auto& column : {master, detail}) {
        column->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    }
    // In a view 1024 points wide with the default column, the detail starts at 321 and is 703
    // wide, and the black background shows through the gap as the divider. With the master hidden
    // it starts at 0 and takes all 1024.
    const CGFloat detailX = masterHidden_ ? 0 : masterColumnWidth_ + kDividerWidth;
    if (!masterHidden_) {
        master->setFrame({{0, 0}, {masterColumnWidth_, size.height}});
        if (master->superview() != view()) view()->addSubview(master);
    }
    detail->setFrame({{detailX, 0}, {size.width - detailX, size.height}});
    detail->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // What a detail screen lays out past its pane's edge must not cover the master column.
    detail->setClipsToBounds(true);
    if (detail->superview() != view()) view()->addSubview(detail);
}

bool UISplitViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/) {
    return true;
}

// Turning from one portrait orientation to the other changes nothing, as masterHidden_ already
// matches. The count is checked first because hideMaster() and showMaster() index the first child.
void UISplitViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double /*duration*/) {
    if (childViewControllers().size() < 2) return;
    if (isPortrait(orientation) && !masterHidden_) hideMaster();
    if (!isPortrait(orientation) && masterHidden_) showMaster();
}

void UISplitViewController::hideMaster() {
    std::shared_ptr<UIViewController> master = childViewControllers()[0];
    masterHidden_ = true;
    // Made without content; the button's handler supplies the master when tapped. The handler
    // holds both weakly, so it keeps neither alive and does nothing once either is gone or while
    // the popover already shows.
    masterPopover_ = std::make_shared<UIPopoverController>(nullptr);
    masterButtonItem_ = std::make_shared<UIBarButtonItem>(
        std::string(), UIBarButtonItemStyle::Bordered, masterPopover_, [popover = std::weak_ptr(masterPopover_),
                                                                        master = std::weak_ptr(master)](
                                                                           UIBarButtonItem& item) {
            auto shown = popover.lock();
            auto content = master.lock();
            if (!shown || !content || shown->isPopoverVisible()) return;
            content->view()->removeFromSuperview();
            shown->setContentViewController(content);
            shown->presentPopoverFromBarButtonItem(item, UIPopoverArrowDirectionAny, true);
        });
    if (master->isViewLoaded()) master->view()->removeFromSuperview();
    if (auto delegate = delegate_.lock()) {
        delegate->splitViewControllerWillHideViewController(*this, *master, masterButtonItem_, masterPopover_);
    }
    if (isViewLoaded()) layoutColumns();
}

void UISplitViewController::showMaster() {
    std::shared_ptr<UIViewController> master = childViewControllers()[0];
    // Done without animation, so the popover's box is off the window before layoutColumns() puts
    // the master's view back in its column.
    if (masterPopover_) masterPopover_->dismissPopoverAnimated(false);
    masterHidden_ = false;
    if (auto delegate = delegate_.lock()) {
        delegate->splitViewControllerWillShowViewController(*this, *master, masterButtonItem_);
    }
    // Dropped only after the delegate call, which still passes the button item so that the
    // delegate can tell which one to give up.
    masterButtonItem_.reset();
    masterPopover_.reset();
    if (isViewLoaded()) layoutColumns();
}

}  // namespace velora::platform::ui

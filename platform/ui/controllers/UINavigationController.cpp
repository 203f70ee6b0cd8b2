/*
 * Keeps a stack of screens as child view controllers and shows the last one between a navigation
 * bar and a toolbar. The stack operations change the children first and then call showTop, which
 * updates both bars, swaps the views and reports to the delegate. The bar's items are rebuilt from
 * the children, so the bar follows the stack and never leads it: a back tap pops a controller, and
 * the bar is refreshed from that. Bars and view are made on demand, and loadView sets up whatever
 * the stack holds by then.
 */
#include "platform/ui/controllers/UINavigationController.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// One answer shared by all navigation controllers; while it is empty, each falls back to the base
// class's answer.
std::optional<bool>& keyboardDismissalAnswer() {
    static std::optional<bool> answer;
    return answer;
}

}  // namespace

void UINavigationController::setKeyboardDismissalAnswer(std::optional<bool> disables) {
    assertMainThread();
    keyboardDismissalAnswer() = disables;
}

bool UINavigationController::disablesAutomaticKeyboardDismissal() const {
    return keyboardDismissalAnswer().value_or(UIViewController::disablesAutomaticKeyboardDismissal());
}

UINavigationController::UINavigationController() = default;

// The root is added directly and not through showTop, which needs shared_from_this and so cannot
// run in a constructor. The bars pick the root up when they are first made. The root must not be
// null.
UINavigationController::UINavigationController(const std::shared_ptr<UIViewController>& rootViewController) {
    addChildViewController(rootViewController);
    rootViewController->didMoveToParentViewController(this);
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return viewControllers().empty() ? nullptr : viewControllers().back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    auto presented = top->presentedViewController();
    return presented ? presented : top;
}

// Names the top screen alone, so the screens covered by it are not among those reported for
// appearance changes.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::childViewControllersForAppearance() const {
    auto top = topViewController();
    return top ? std::vector{top} : std::vector<std::shared_ptr<UIViewController>>{};
}

// --- The view

void UINavigationController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->addSubview(navigationBar());
    view->addSubview(toolbar());
    // The order matters: layoutBars and contentFrame use both bars without a null check and ask
    // view() for its size, so the bars must exist and the view must be set before they run.
    setView(view);
    layoutBars();
    if (auto top = topViewController()) {
        std::shared_ptr<UIView> content = top->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // At the bottom of the subviews, so that the bars stay in front where the content runs
        // under a translucent one.
        view->insertSubviewAtIndex(content, 0);
    }
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
    if (!navigationBar_) {
        // Set before refreshBarItems, which returns at once while there is no bar. Making the bar
        // here and not in the constructor also lets shared_from_this supply the delegate.
        navigationBar_ = std::make_shared<UINavigationBar>();
        navigationBar_->setDelegate(std::static_pointer_cast<UINavigationController>(shared_from_this()));
        refreshBarItems();
    }
    return navigationBar_;
}

std::shared_ptr<UIToolbar> UINavigationController::toolbar() {
    if (!toolbar_) {
        toolbar_ = std::make_shared<UIToolbar>();
        toolbar_->setHidden(toolbarHidden_);
        if (auto top = topViewController()) toolbar_->setItems(top->toolbarItems());
    }
    return toolbar_;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    // Before the view is loaded only the flag is kept; loadView applies it through layoutBars.
    navigationBarHidden_ = hidden;
    if (isViewLoaded()) layoutBars();
}

void UINavigationController::setToolbarHidden(bool hidden, bool /*animated*/) {
    toolbarHidden_ = hidden;
    if (isViewLoaded()) layoutBars();
}

// The area left by bars that are visible and opaque; a hidden or translucent bar takes nothing
// away. A view of 320 by 460 with an opaque navigation bar and a hidden toolbar gives y = 44 and
// height 416. The height is clamped at 0 for views lower than their bars.
CGRect UINavigationController::contentFrame() const {
    const CGSize size = const_cast<UINavigationController*>(this)->view()->bounds().size;
    const bool barCovers = !navigationBarHidden_ && !navigationBar_->isTranslucent();
    const bool toolbarCovers = !toolbarHidden_ && !toolbar_->isTranslucent();
    const CGFloat top = barCovers ? UINavigationBar::kHeight : 0;
    const CGFloat bottom = toolbarCovers ? UIToolbar::kHeight : 0;
    return {{0, top}, {size.width, std::max<CGFloat>(0, size.height - top - bottom)}};
}

void UINavigationController::layoutBars() {
    const CGSize size = view()->bounds().size;
    navigationBar_->setHidden(navigationBarHidden_);
    navigationBar_->setFrame({{0, 0}, {size.width, UINavigationBar::kHeight}});
    toolbar_->setHidden(toolbarHidden_);
    toolbar_->setFrame({{0, size.height - UIToolbar::kHeight}, {size.width, UIToolbar::kHeight}});
    toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    // The loaded test keeps a mere bar change from loading the top screen's view early; showTop
    // and loadView set the frame when they load it.
    if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrame());
}

void UINavigationController::refreshBarItems() {
    if (!navigationBar_) return;
    std::vector<UINavigationItemRef> items;
    // Bottom to top, so the bar's last item is the top screen's and the one before it names the
    // back button.
    for (const auto& controller : viewControllers()) items.push_back(controller->navigationItemRef());
    navigationBar_->setItems(std::move(items));
}

bool UINavigationController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/) {
    return true;
}

CGSize UINavigationController::contentSizeForViewInPopover() const {
    auto top = topViewController();
    if (!top) return UIViewController::contentSizeForViewInPopover();
    // The top screen's wish plus the bar: 320 by 400 becomes 320 by 444 while the bar is not
    // hidden.
    CGSize size = top->contentSizeForViewInPopover();
    if (!navigationBarHidden_) size.height += UINavigationBar::kHeight;
    return size;
}

std::optional<CGSize> UINavigationController::preferredFormSheetSize() const {
    if (auto own = UIViewController::preferredFormSheetSize()) return own;
    if (viewControllers().empty()) return std::nullopt;
    // Asks the root and not the top screen, so pushing and popping above the root does not change
    // the answer.
    auto size = viewControllers().front()->preferredFormSheetSize();
    if (size && !navigationBarHidden_) size->height += UINavigationBar::kHeight;
    return size;
}

// --- The stack

void UINavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                                bool animated) {
    assertMainThread();
    auto oldTop = topViewController();
    // Iterates over a copy, because removing a controller changes the list being walked.
    for (const auto& controller : std::vector(viewControllers())) {
        if (std::find(controllers.begin(), controllers.end(), controller) == controllers.end()) {
            controller->removeFromParentViewController();
        }
    }
    for (const auto& controller : controllers) {
        // Screens that stay are taken out and added again so that the stack ends up in the given
        // order. From A, B, C to C, A: B goes first, then C is moved to the end, then A, which
        // leaves C, A.
        if (controller->parentViewController().get() == this) controller->removeFromParentViewController();
        addChildViewController(controller);
        controller->didMoveToParentViewController(this);
    }
    showTop(oldTop, topViewController(), animated, true);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    assertMainThread();
    // Both checks come before the stack is touched, so a throw leaves it as it was.
    if (std::dynamic_pointer_cast<UINavigationController>(controller)) {
        throw Exception(NSInvalidArgumentException, "Pushing a navigation controller is not supported");
    }
    const auto& stack = viewControllers();
    if (std::find(stack.begin(), stack.end(), controller) != stack.end()) {
        throw Exception(NSInvalidArgumentException,
                        "Pushing the same view controller instance more than once is not supported");
    }
    auto oldTop = topViewController();
    addChildViewController(controller);
    controller->didMoveToParentViewController(this);
    showTop(oldTop, controller, animated, true);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    assertMainThread();
    // The root is never popped; with one screen or none the result is null.
    if (viewControllers().size() < 2) return nullptr;
    auto popped = topViewController();
    // What the screens present hangs on their container: it goes first, so
    // that it does not stay over the screen shown next.
    if (presentedViewController()) dismissViewControllerAnimated(false);
    popped->willMoveToParentViewController(nullptr);
    popped->removeFromParentViewController();
    showTop(popped, topViewController(), animated, false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (viewControllers().empty()) return {};
    return popToViewController(viewControllers().front(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
    assertMainThread();
    const auto& stack = viewControllers();
    auto found = std::find(stack.begin(), stack.end(), controller);
    if (found == stack.end()) return {};
    // Copied before the removals, which change the stack. With A, B, C, D and target B this holds
    // C and D, in stack order, and keeps them alive for showTop and the caller. It is empty when
    // the target is already on top.
    std::vector<std::shared_ptr<UIViewController>> popped(found + 1, stack.end());
    if (popped.empty()) return popped;
    auto oldTop = topViewController();
    for (const auto& gone : popped) {
        gone->willMoveToParentViewController(nullptr);
        gone->removeFromParentViewController();
    }
    showTop(oldTop, controller, animated, false);
    return popped;
}

bool UINavigationController::navigationBarShouldPopItem(UINavigationBar& /*bar*/, UINavigationItem& item) {
    // A tap on the back button: pop the screen, which updates the bar.
    auto top = topViewController();
    // Acts only if the item is the top screen's own. The answer is false even after a pop, because
    // showTop has by then given the bar its new items and the bar must not drop another.
    if (top && &top->navigationItem() == &item) popViewControllerAnimated(true);
    return false;
}

void UINavigationController::navigationBarDidChangeTranslucency(UINavigationBar& /*bar*/) {
    if (isViewLoaded()) layoutBars();
}

// Common end of the stack operations, called once the children have changed. The order is: load
// the new view, tell the delegate, refresh the bars, insert the view, begin the appearance
// changes, animate, finish. Either screen may be null: without a new top the bars are emptied, the
// old view is removed at once and the delegate is not called.
void UINavigationController::showTop(const std::shared_ptr<UIViewController>& oldTop,
                                     const std::shared_ptr<UIViewController>& newTop, bool animated, bool forward) {
    // The same top can still have other screens below it, after setViewControllers for example, so
    // the back button may need a new title.
    if (oldTop == newTop) return refreshBarItems();
    std::shared_ptr<UINavigationController> self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    // The new screen is loaded before the delegate hears of it, so that the
    // delegate may change its view.
    if (newTop && isViewLoaded()) newTop->view();
    auto delegate = delegate_.lock();
    if (delegate && newTop) delegate->navigationControllerWillShowViewController(*this, *newTop, animated);
    // Comes after the delegate call, so changes it makes to the navigation items or toolbar items
    // appear in this same update.
    refreshBarItems();
    if (toolbar_) toolbar_->setItems(newTop ? newTop->toolbarItems() : std::vector<UIBarButtonItemRef>{}, animated);
    const bool shown = appearance() == UIViewControllerAppearance::Appeared ||
                       appearance() == UIViewControllerAppearance::Appearing;
    if (isViewLoaded() && newTop) {
        std::shared_ptr<UIView> content = newTop->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        std::shared_ptr<UIView> oldView = oldTop && oldTop->isViewLoaded() ? oldTop->view() : nullptr;
        const bool oldShown = oldView && oldView->superview() == view();
        if (!oldShown) {
            view()->insertSubviewAtIndex(content, 0);
        } else if (forward) {
            // On a push the new view goes above the old one; on a pop it goes below, so the old
            // view uncovers it while sliding off.
            view()->insertSubviewAboveSubview(content, oldView);
        } else {
            view()->insertSubviewBelowSubview(content, oldView);
        }
    }
    if (shown) {
        if (oldTop) oldTop->beginAppearanceTransition(false, animated);
        if (newTop) newTop->beginAppearanceTransition(true, animated);
    }
    // Holds its values by copy, as it may run after showTop has returned: self keeps the
    // controller alive, and shown makes sure that a begun appearance transition is ended even if
    // the controller's own appearance has changed meanwhile.
    auto finish = [self, oldTop, newTop, animated, shown] {
        // Only the top screen's view stays: a later change may have made
        // another top in the meantime.
        auto top = self->topViewController();
        // If B is pushed over A and popped again before the first animation ends, A is the top
        // when this runs for the push, so its view must stay. The superview test spares a view
        // that has since moved elsewhere.
        if (oldTop && oldTop != top && oldTop->isViewLoaded() && oldTop->view()->superview() == self->view()) {
            oldTop->view()->removeFromSuperview();
        }
        if (shown) {
            if (oldTop) oldTop->endAppearanceTransition();
            if (newTop) newTop->endAppearanceTransition();
        }
        auto delegate = self->delegate();
        if (delegate && newTop) delegate->navigationControllerDidShowViewController(*self, *newTop, animated);
    };
    // With nothing to animate the change completes here, and the delegate hears that the screen is
    // shown before showTop returns.
    if (!animated || !isViewLoaded() || !newTop) return finish();
    const CGFloat width = view()->bounds().size.width;
    std::shared_ptr<UIView> oldView = oldTop && oldTop->isViewLoaded() ? oldTop->view() : nullptr;
    UIView::animateWithDuration(
        kTransitionDuration,
        [&] {
            newTop->view()->setFrame(contentFrame());
            if (oldView) {
                const CGRect frame = oldView->frame();
                // For a view 320 wide the old screen moves to x = -320 on a push and to x = 320 on
                // a pop.
                oldView->setFrame({{forward ? -width : width, frame.origin.y}, frame.size});
            }
        },
        [finish](bool) { finish(); });
}

}  // namespace velora::platform::ui

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UINavigationController;

// What a navigation controller tells its delegate around each change of
// its top screen; both optional.
class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;

    virtual void navigationControllerWillShowViewController(UINavigationController& /*navigationController*/,
                                                            UIViewController& /*viewController*/,
                                                            bool /*animated*/) {}
    virtual void navigationControllerDidShowViewController(UINavigationController& /*navigationController*/,
                                                           UIViewController& /*viewController*/,
                                                           bool /*animated*/) {}
};

// A stack of screens: the top one shows below a navigation bar (unless the
// bar is hidden; a translucent bar lies over it) and above a toolbar that
// shows the top screen's toolbar items (hidden unless asked for). The bar
// shows the navigation items of the stack; its back button pops.
//
// A change of the top screen tells the delegate will-show, makes the old top
// disappear and the new one appear (while the navigation controller itself
// is shown), and tells the delegate did-show when done: at once without
// animation, after kTransitionDuration on the run loop's clock with it.
// The screens' views are put at the bottom of the controller's view, so
// views that callers add to it stay above every screen pushed later.
//
// The controller owns its screens; the delegate is not owned. Main thread
// only; controllers live in std::shared_ptr.
class UINavigationController : public UIViewController, public UINavigationBarDelegate {
public:
    static constexpr double kTransitionDuration = 0.35;

    UINavigationController();
    // The platform's initWithRootViewController:.
    explicit UINavigationController(const std::shared_ptr<UIViewController>& rootViewController);

    // The stack, root first.
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated = false);
    std::shared_ptr<UIViewController> topViewController() const;
    // The top screen, or the modal screen it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    // Raises NSInvalidArgumentException for a screen already on the stack
    // and for a navigation controller.
    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Null with only the root on the stack. A screen that the stack's
    // screens present is dismissed first, without animation.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    // The popped screens, lowest first; none when `controller` is not on the stack.
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToViewController(
        const std::shared_ptr<UIViewController>& controller, bool animated);

    std::shared_ptr<UINavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    std::shared_ptr<UIToolbar> toolbar();
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UINavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;
    // The navigation controller turns when its top screen does.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    // The top screen's size with the bar.
    CGSize contentSizeForViewInPopover() const override;
    // Its own, else the root screen's (with the bar).
    std::optional<CGSize> preferredFormSheetSize() const override;
    bool navigationBarShouldPopItem(UINavigationBar& bar, UINavigationItem& item) override;
    // A translucent bar lies over the top screen, an opaque one above it.
    void navigationBarDidChangeTranslucency(UINavigationBar& bar) override;
    // The program's answer for every navigation controller, as a category
    // of the program's gives it on the platform; without one (nullopt) the
    // base class answers.
    static void setKeyboardDismissalAnswer(std::optional<bool> disables);
    bool disablesAutomaticKeyboardDismissal() const override;

protected:
    std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const override;

private:
    std::shared_ptr<UINavigationBar> navigationBar_;
    std::shared_ptr<UIToolbar> toolbar_;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;

    // Shows `newTop` in place of `oldTop` (either may be null).
    void showTop(const std::shared_ptr<UIViewController>& oldTop, const std::shared_ptr<UIViewController>& newTop,
                 bool animated, bool forward);
    CGRect contentFrame() const;
    void layoutBars();
    void refreshBarItems();
};

}  // namespace velora::platform::ui

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Forward.h"
#include "platform/ui/controls/NibConnections.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UINavigationItem.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UINavigationController;
class UISplitViewController;
class UIWindow;
class ModalPresentation;

enum class UIModalPresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3 };
enum class UIModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

// Where a controller stands in showing its view.
enum class UIViewControllerAppearance { Disappeared, Appearing, Appeared, Disappearing };

// Manages one screen: its view, made on first use (loadView, then
// viewDidLoad), and the callbacks around showing it.
//
// The view: loadView takes it from the interface file of the controller's
// nib name (or, without one, from a file named after the class when there
// is one), with the controller as the file's owner; else it makes a plain
// view the size of the application frame.
//
// Appearance: viewWillAppear / viewDidAppear and viewWillDisappear /
// viewDidDisappear come in pairs, as the platform sends them: when a window
// shows the controller as its root, when a container shows or hides it
// (pushes and pops, a new detail side), when a full-screen modal screen
// covers and uncovers it (a form sheet covers nothing), and when a popover
// shows its content. Not animated, both calls of a pair come at once;
// animated, the did-call follows when the transition's animation has run on
// the run loop's clock. A transition that starts before the last one ended
// takes over: a controller never hears did-appear after will-disappear.
//
// Modal screens: presentViewController puts a screen over the window of the
// presenting controller's topmost container, which becomes its presenting
// controller; a presenting controller presents one screen at a time (a
// second request is refused, as on the platform). Dismissal goes to the
// presenting controller and takes the presented screen and whatever it
// presents away.
//
// Rotation: when the device turns to an interface orientation the
// application supports and the topmost presented controller (else the
// root) lets the screen turn at all (shouldAutorotate), each window's root
// controller is asked (shouldAutorotateToInterfaceOrientation; containers
// ask their children)
// and, if it agrees, it and every controller it shows hear will-rotate,
// will-animate-rotation and did-rotate.
//
// Controllers live in std::shared_ptr. A container owns its children, a
// presenting controller its presented one; the links back are not owned.
// Main thread only.
class UIViewController : public UIResponder, public NibConnectable {
public:
    using Completion = std::function<void()>;

    static constexpr CGSize kFormSheetSize{540, 620};
    static constexpr CGSize kDefaultContentSizeForViewInPopover{320, 1100};
    static constexpr double kModalTransitionDuration = 0.3;

    UIViewController();
    // The platform's initWithNibName:bundle:; an empty name looks for a file
    // named after the class.
    explicit UIViewController(std::optional<std::string> nibName);
    ~UIViewController() override;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    std::shared_ptr<UIViewController> shared_from_this();
    std::weak_ptr<UIViewController> weak_from_this();

    // The view, loaded on first use.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);
    const std::optional<std::string>& nibName() const { return nibName_; }
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // Sent to every controller whose view is loaded when the application
    // receives a memory warning. Before system version 6.0 the base unloads
    // a view that is in no window (viewDidUnload follows); from 6.0 on it
    // keeps it.
    virtual void didReceiveMemoryWarning();
    UIViewControllerAppearance appearance() const { return appearance_; }
    // Declares the "view" outlet.
    void declareNibConnections(NibConnections& connections) override;

    // Title and bars. Setting the title titles the navigation item too.
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    UINavigationItem& navigationItem() { return *navigationItem_; }
    const UINavigationItemRef& navigationItemRef() const { return navigationItem_; }
    const std::vector<UIBarButtonItemRef>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<UIBarButtonItemRef> items, bool animated = false);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    // A root view then lies under the status bar, over the whole screen.
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
    virtual CGSize contentSizeForViewInPopover() const { return contentSizeForViewInPopover_; }
    void setContentSizeForViewInPopover(CGSize size) { contentSizeForViewInPopover_ = size; }
    // The size of the form sheet the controller is presented in; none (the
    // default) for the platform's kFormSheetSize.
    virtual std::optional<CGSize> preferredFormSheetSize() const { return preferredFormSheetSize_; }
    void setPreferredFormSheetSize(std::optional<CGSize> size) { preferredFormSheetSize_ = size; }

    // Containers. The parent is the container holding the controller;
    // before system version 5.0 a presented screen without one answers its
    // presenting controller, as the platform did.
    std::shared_ptr<UIViewController> parentViewController() const;
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UISplitViewController> splitViewController() const;
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(UIViewController* /*parent*/) {}

    // Modal screens.
    UIModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { presentationStyle_ = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { transitionStyle_ = style; }
    void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                               Completion completion = {});
    void presentModalViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Dismisses what this controller presents or, when it presents nothing,
    // the modal screen it stands in. Nothing when there is neither.
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    void dismissModalViewControllerAnimated(bool animated);
    std::shared_ptr<UIViewController> presentedViewController() const;
    std::shared_ptr<UIViewController> modalViewController() const { return presentedViewController(); }
    // The controller that presents this one or one of its containers.
    std::shared_ptr<UIViewController> presentingViewController() const;
    // Whether the keyboard stays up when no field edits; yes in a form sheet.
    virtual bool disablesAutomaticKeyboardDismissal() const;

    // Rotation. The base turns whenever the orientation question agrees,
    // and to portrait only, as on the platform.
    virtual bool shouldAutorotate() { return true; }
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation);
    virtual void willRotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation /*orientation*/,
                                                          double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation /*from*/) {}
    UIInterfaceOrientation interfaceOrientation() const { return interfaceOrientation_; }

    UIResponder* nextResponder() const override;

    // The platform's side, also for containers of the program's own.
    // Moves the controller and the children it shows (see
    // childViewControllersForAppearance) on to appearing or disappearing;
    // nothing when it is already on its way there.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // A window shows (or stops showing) the controller as its root.
    void didBecomeRootOfWindow(UIWindow& window);
    void didStopBeingRootOfWindow();
    // Turns the controller and the controllers it shows, when it agrees.
    void rotateToInterfaceOrientation(UIInterfaceOrientation orientation);

    // Builds the interface file `name` of the resource folder with `owner`
    // as the file's owner; false when there is no such file. Set by the
    // interface-file reader above the controllers (UINib).
    using NibLoader = std::function<bool(const std::string& name, const std::shared_ptr<UIResponder>& owner)>;
    static void setNibLoader(NibLoader loader);

protected:
    // Loads the view from the controller's interface file (its nib name, or
    // without one a file named after the class) when there is one; answers
    // whether it did.
    bool loadViewFromNibIfAny();
    // The children shown with this controller, which appear and disappear
    // with it: every child unless a container says otherwise.
    virtual std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const;
    // The children asked whether the container may turn: those shown.
    virtual bool childrenAgreeToRotate(UIInterfaceOrientation orientation);

private:
    friend class ModalPresentation;

    std::optional<std::string> nibName_;
    std::shared_ptr<UIView> view_;
    std::string title_;
    UINavigationItemRef navigationItem_;
    std::vector<UIBarButtonItemRef> toolbarItems_;
    CGSize contentSizeForViewInPopover_ = kDefaultContentSizeForViewInPopover;
    std::optional<CGSize> preferredFormSheetSize_;
    bool hidesBottomBarWhenPushed_ = false;
    bool wantsFullScreenLayout_ = false;
    // Set while the controller is among its parent's children; the parent
    // clears it when it goes. A plain pointer, so that a container can take
    // its first children in its constructor.
    UIViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<UIViewController>> children_;
    UIModalPresentationStyle presentationStyle_ = UIModalPresentationStyle::FullScreen;
    UIModalTransitionStyle transitionStyle_ = UIModalTransitionStyle::CoverVertical;
    // The screen this controller presents, and the presentation it stands in
    // when it is presented.
    std::shared_ptr<UIViewController> presented_;
    std::shared_ptr<ModalPresentation> presentation_;
    UIViewControllerAppearance appearance_ = UIViewControllerAppearance::Disappeared;
    bool appearanceAnimated_ = false;
    UIInterfaceOrientation interfaceOrientation_;
    bool observesMemoryWarnings_ = false;

    // The topmost container above this controller (itself without one):
    // the controller that presents and is presented.
    std::shared_ptr<UIViewController> presentationHost();
    std::shared_ptr<const UIViewController> presentationHost() const;
    void observeMemoryWarnings();
};


}  // namespace velora::platform::ui

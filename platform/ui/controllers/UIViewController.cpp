/*
 * Loads a controller's view on demand and carries appearance, rotation and modal requests through
 * the tree of parents, children and presented screens. Window events enter through hooks set at
 * static initialization and end in the appearance and rotation methods, which update the state and
 * call the virtual callbacks. Modal requests climb parent_ to the topmost container, whose
 * presented_ and presentation_ describe the modal chain. Each beginAppearanceTransition that
 * changes the state needs an endAppearanceTransition after it, because only the end sends the
 * did-callbacks.
 */
#include "platform/ui/controllers/UIViewController.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/controllers/ModalPresentation.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Made on the first call, so a static initializer in another file can set the loader whatever the
// order of initialization.
UIViewController::NibLoader& nibLoader() {
    static auto* loader = new UIViewController::NibLoader();  // lives until exit
    return *loader;
}

// The windows below tell their root controllers through these.
[[maybe_unused]] const bool kKnownToWindows = [] {
    // Runs while this file's statics are initialized; the constant exists to trigger it, and its
    // value carries nothing.
    UIWindow::setRootControllerCalls({
        .becameRoot = [](UIViewController& controller, UIWindow& window) { controller.didBecomeRootOfWindow(window); },
        .stoppedBeingRoot = [](UIViewController& controller) { controller.didStopBeingRootOfWindow(); },
        .appeared = [](UIViewController& controller) {
            // For a controller that has already appeared, begin returns early and end only passes
            // on to the children, so viewWillAppear and viewDidAppear aren't repeated.
            controller.beginAppearanceTransition(true, false);
            controller.endAppearanceTransition();
        },
        .turned = [](UIViewController& controller, UIInterfaceOrientation orientation) {
            controller.rotateToInterfaceOrientation(orientation);
        },
    });
    return true;
}();

}  // namespace

void UIViewController::setNibLoader(NibLoader loader) { nibLoader() = std::move(loader); }

UIViewController::UIViewController() : UIViewController(std::nullopt) {}

// The orientation starts as the status bar's, so a controller made after a turn ignores a later
// request for that same orientation.
UIViewController::UIViewController(std::optional<std::string> nibName)
    : nibName_(std::move(nibName)),
      navigationItem_(std::make_shared<UINavigationItem>()),
      interfaceOrientation_(UIApplication::sharedApplication().statusBarOrientation()) {
    assertMainThread();
}

UIViewController::~UIViewController() {
    if (observesMemoryWarnings_) NotificationCenter::defaultCenter().removeObserver(this);
    // Children can outlive their container when someone else holds them, and parent_ is a plain
    // pointer that would then dangle. They get no didMoveToParentViewController here.
    for (const auto& child : children_) child->parent_ = nullptr;
}

std::shared_ptr<UIViewController> UIViewController::shared_from_this() {
    return std::static_pointer_cast<UIViewController>(UIResponder::shared_from_this());
}

std::weak_ptr<UIViewController> UIViewController::weak_from_this() {
    // Once the controller has expired, lock() gives null and the result is an empty weak pointer.
    return std::static_pointer_cast<UIViewController>(UIResponder::weak_from_this().lock());
}

// --- The view

std::shared_ptr<UIView> UIViewController::view() {
    assertMainThread();
    // view_ is set before viewDidLoad runs, so view() can be called there without loading twice. A
    // loadView override must not call view() before setView, or it would enter itself again. After
    // a memory warning has dropped the view, the next call goes through all of this again,
    // viewDidLoad included.
    if (!view_) {
        loadView();
        if (!view_) throw Exception(NSInternalInconsistencyException, "loadView left the controller without a view");
        observeMemoryWarnings();
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

bool UIViewController::loadViewFromNibIfAny() {
    // typeid gives the dynamic type, so a subclass looks for a file under its own class name. A
    // miss on that guessed name only returns false and lets loadView build a view, while a miss on
    // a name given explicitly throws.
    const std::string name = nibName_.value_or(unqualifiedClassName(typeid(*this)));
    if (!nibLoader() || !nibLoader()(name, shared_from_this())) {
        if (nibName_) throw Exception(NSInternalInconsistencyException, "Could not load NIB with name '" + name + "'");
        return false;
    }
    // The loader hands the view over through the "view" outlet, which calls setView; a file that
    // leaves it unconnected ends here.
    if (!view_) {
        throw Exception(NSInternalInconsistencyException,
                        "loaded the \"" + name + "\" nib but the view outlet was not set.");
    }
    return true;
}

void UIViewController::loadView() {
    if (loadViewFromNibIfAny()) return;
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(std::move(view));
}

void UIViewController::declareNibConnections(NibConnections& connections) {
    connections.outlet("view", [this](const std::shared_ptr<UIResponder>& object) {
        auto view = std::dynamic_pointer_cast<UIView>(object);
        // An object that is not a view is refused, but a null object is accepted and clears the
        // view.
        if (object && !view) return false;
        setView(std::move(view));
        return true;
    });
}

void UIViewController::observeMemoryWarnings() {
    // view() calls this after each load; the flag keeps a reloaded view from registering the
    // controller a second time.
    if (observesMemoryWarnings_) return;
    observesMemoryWarnings_ = true;
    // The block holds the controller weakly, so the registration doesn't keep it alive; the
    // destructor removes it.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    NotificationCenter::defaultCenter().addObserver(this, UIApplication::kDidReceiveMemoryWarningNotification, nullptr,
                                                    [weak](const Notification&) {
                                                        if (auto self = weak.lock()) self->didReceiveMemoryWarning();
                                                    });
}

void UIViewController::didReceiveMemoryWarning() {
    // Only a loaded view outside any window is dropped. view_ is already null when viewDidUnload
    // runs, so an override that calls view() would load it again.
    if (systemVersionIsAtLeast(6) || !view_ || view_->window()) return;
    setView(nullptr);
    viewDidUnload();
}

// --- Title and bars

void UIViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem_->setTitle(title_);
}

void UIViewController::setToolbarItems(std::vector<UIBarButtonItemRef> items, bool animated) {
    toolbarItems_ = std::move(items);
    // A controller that isn't on top of its navigation controller just stores the items, leaving
    // the visible toolbar alone.
    if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this) {
        navigation->toolbar()->setItems(toolbarItems_, animated);
    }
}

// --- Containers

std::shared_ptr<UIViewController> UIViewController::parentViewController() const {
    // A real container wins over the presenting controller, which is answered only before system
    // version 5.
    if (parent_) return parent_->shared_from_this();
    if (!systemVersionIsAtLeast(5) && presentation_) return presentation_->presenting();
    return nullptr;
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller asking for its own gets an
    // enclosing one or null, never itself.
    for (UIViewController* parent = parent_; parent; parent = parent->parent_) {
        if (auto navigation = dynamic_cast<UINavigationController*>(parent)) {
            return std::static_pointer_cast<UINavigationController>(navigation->shared_from_this());
        }
    }
    return nullptr;
}

std::shared_ptr<UISplitViewController> UIViewController::splitViewController() const {
    for (UIViewController* parent = parent_; parent; parent = parent->parent_) {
        if (auto split = dynamic_cast<UISplitViewController*>(parent)) {
            return std::static_pointer_cast<UISplitViewController>(split->shared_from_this());
        }
    }
    return nullptr;
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    assertMainThread();
    // Adding a present child again changes nothing, not even its place in the list.
    if (child->parent_ == this) return;
    if (child.get() == this) throw Exception(NSInvalidArgumentException, "A controller can't be its own child");
    // Leaving the old parent first keeps a controller in one children_ list at a time. The child
    // thus hears didMoveToParentViewController(nullptr) before it hears
    // willMoveToParentViewController for the new parent. As on the platform, the did-move to the
    // new parent is left to the container.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void UIViewController::removeFromParentViewController() {
    UIViewController* parent = parent_;
    if (!parent) return;
    // The parent may hold the only reference.
    std::shared_ptr<UIViewController> self = shared_from_this();
    std::erase(parent->children_, self);
    // Cleared before the callback, so an override already finds the controller without a
    // container.
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

std::vector<std::shared_ptr<UIViewController>> UIViewController::childViewControllersForAppearance() const {
    return children_;
}

// --- Modal screens

std::shared_ptr<UIViewController> UIViewController::presentationHost() {
    // For a page whose parent is a navigation controller that is itself a child of a split
    // controller, the host is the split controller. Presenting from any of the three therefore
    // uses the same presented_.
    UIViewController* host = this;
    while (host->parent_) host = host->parent_;
    return host->shared_from_this();
}

std::shared_ptr<const UIViewController> UIViewController::presentationHost() const {
    return const_cast<UIViewController*>(this)->presentationHost();
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             Completion completion) {
    assertMainThread();
    ModalPresentation::present(presentationHost(), controller, animated, std::move(completion));
}

void UIViewController::presentModalViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    presentViewController(controller, animated);
}

void UIViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    assertMainThread();
    std::shared_ptr<UIViewController> host = presentationHost();
    // A screen presented by the host goes first; only without one does the host's own presentation
    // end. With neither, completion is dropped without being called.
    if (host->presented_) return host->presented_->presentation_->dismiss(animated, std::move(completion));
    if (host->presentation_) host->presentation_->dismiss(animated, std::move(completion));
}

void UIViewController::dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    return presentationHost()->presented_;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    auto host = presentationHost();
    return host->presentation_ ? host->presentation_->presenting() : nullptr;
}

bool UIViewController::disablesAutomaticKeyboardDismissal() const {
    return presentationStyle_ == UIModalPresentationStyle::FormSheet;
}

// --- Appearance

void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    assertMainThread();
    // Held: a callback may drop the last reference to the controller.
    std::shared_ptr<UIViewController> self = shared_from_this();
    using enum UIViewControllerAppearance;
    // Appearing and Appeared count as one side, Disappearing and Disappeared as the other, so a
    // repeated request stops here. A request for the opposite side goes through even halfway: from
    // Appearing, begin(false) moves to Disappearing, and the next end sends viewDidDisappear
    // without any viewDidAppear.
    if (appearing == (appearance_ == Appearing || appearance_ == Appeared)) return;
    appearanceAnimated_ = animated;
    if (appearing) {
        // Loads the view if needed, so viewDidLoad always comes before viewWillAppear.
        view();
        appearance_ = Appearing;
        viewWillAppear(animated);
    } else {
        appearance_ = Disappearing;
        viewWillDisappear(animated);
    }
    // The list is fetched after the callback above, so children added in viewWillAppear are
    // included. It is a copy, so children may come and go while the loop runs.
    for (const auto& child : childViewControllersForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void UIViewController::endAppearanceTransition() {
    assertMainThread();
    std::shared_ptr<UIViewController> self = shared_from_this();
    using enum UIViewControllerAppearance;
    // The state decides which did-callback is due. If a transition was overtaken and two ends
    // arrive, the first settles the state and the second sends nothing for this controller.
    // appearanceAnimated_ holds the flag of the latest begin that took effect.
    if (appearance_ == Appearing) {
        appearance_ = Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Disappearing) {
        appearance_ = Disappeared;
        viewDidDisappear(appearanceAnimated_);
    }
    for (const auto& child : childViewControllersForAppearance()) child->endAppearanceTransition();
}

void UIViewController::didBecomeRootOfWindow(UIWindow& window) {
    std::shared_ptr<UIView> rootView = view();
    rootView->setFrame(wantsFullScreenLayout_ ? window.bounds() : UIScreen::mainScreen().applicationFrame());
    rootView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Index 0 puts the root view beneath the window's other subviews.
    window.insertSubviewAtIndex(rootView, 0);
    // In a hidden window the view is in place but has not appeared; the appeared hook above sends
    // that pair of calls.
    if (window.isHidden()) return;
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
}

void UIViewController::didStopBeingRootOfWindow() {
    beginAppearanceTransition(false, false);
    endAppearanceTransition();
    // Tests view_ instead of calling view(), which would load a view only to remove it. The
    // removal follows viewDidDisappear, so the callbacks still find the view in its window.
    if (view_) view_->removeFromSuperview();
}

// --- Rotation

bool UIViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

bool UIViewController::childrenAgreeToRotate(UIInterfaceOrientation orientation) {
    const auto children = childViewControllersForAppearance();
    // One refusal at any depth stops the turn; a controller that shows no children agrees.
    return std::all_of(children.begin(), children.end(), [orientation](const auto& child) {
        return child->shouldAutorotateToInterfaceOrientation(orientation) && child->childrenAgreeToRotate(orientation);
    });
}

void UIViewController::rotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (orientation == interfaceOrientation_) return;
    // The topmost presented screen decides whether to turn at all, but the orientation itself is
    // put to this controller and its children.
    UIViewController* topmost = this;
    while (topmost->presented_) topmost = topmost->presented_.get();
    if (!topmost->shouldAutorotate()) return;
    if (!shouldAutorotateToInterfaceOrientation(orientation) || !childrenAgreeToRotate(orientation)) return;
    std::vector<std::shared_ptr<UIViewController>> shown;
    // A std::function because the lambda calls itself. A root R that shows a child C and presents
    // M gives the order R, C, M. The shared pointers in shown keep all of them alive through the
    // callbacks below.
    std::function<void(const std::shared_ptr<UIViewController>&)> collect = [&](const auto& controller) {
        shown.push_back(controller);
        for (const auto& child : controller->childViewControllersForAppearance()) collect(child);
        if (controller->presented_) collect(controller->presented_);
    };
    collect(shared_from_this());
    // Saved now because the second pass overwrites it; every controller in shown is told this same
    // value.
    const UIInterfaceOrientation from = interfaceOrientation_;
    const double duration = UIApplication::sharedApplication().statusBarOrientationAnimationDuration();
    // Three separate passes: all controllers hear will-rotate while interfaceOrientation() still
    // gives the old value, then each is switched just before its will-animate call, and did-rotate
    // starts once all have the new one.
    for (const auto& controller : shown) controller->willRotateToInterfaceOrientation(orientation, duration);
    for (const auto& controller : shown) {
        controller->interfaceOrientation_ = orientation;
        controller->willAnimateRotationToInterfaceOrientation(orientation, duration);
    }
    for (const auto& controller : shown) controller->didRotateFromInterfaceOrientation(from);
}

// Null while the view is unloaded or has no superview; asking never loads the view.
UIResponder* UIViewController::nextResponder() const { return view_ ? view_->superview().get() : nullptr; }

}  // namespace velora::platform::ui

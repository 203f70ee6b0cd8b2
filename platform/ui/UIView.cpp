/*
 * Keeps a tree of views with their geometry, appearance, touch handling and layout. A view owns
 * its subviews, while the link up to the superview is a raw pointer that insertion, removal and
 * the destructor keep in step. Geometry is stored as centre, bounds and transform, and the frame
 * is worked out from these. Setters report to ScreenDamage and ViewAnimations as they store a
 * value, and a changed bounds size resizes the subviews and asks for layout. Layout requests are
 * gathered in one shared list and run on a later turn of the main run loop, outer views before
 * inner ones.
 */
#include "platform/ui/UIView.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Views that asked for layout, laid out together on one later turn of the
// main run loop.
struct PendingLayout {
    // Weak, so a view that goes away before the pass is simply skipped.
    std::vector<std::weak_ptr<UIView>> views;
    // True while a pass is posted and has not started, so many requests share one post.
    bool scheduled = false;
};

PendingLayout& pendingLayout() {
    static PendingLayout pending;
    return pending;
}

std::size_t depthOf(const UIView& view) {
    std::size_t depth = 0;
    for (auto parent = view.superview(); parent; parent = parent->superview()) ++depth;
    return depth;
}

void runPendingLayout() {
    PendingLayout& pending = pendingLayout();
    // Cleared before any layout runs, and the list is taken out below, so a request made during
    // this pass goes into a fresh list and posts a pass of its own.
    pending.scheduled = false;
    // Outer views first; each depth is counted once, not at every comparison.
    std::vector<std::pair<std::size_t, std::shared_ptr<UIView>>> views;
    for (const auto& weak : std::exchange(pending.views, {})) {
        if (auto view = weak.lock()) views.emplace_back(depthOf(*view), std::move(view));
    }
    // Stable, so views of equal depth keep the order in which they asked.
    std::stable_sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A view an outer view's pass already laid out had its whole subtree walked.
    for (const auto& [depth, view] : views) {
        if (view->needsLayout()) view->layoutIfNeeded();
    }
}

// The new offset and length of one axis of an autoresized view: the change of
// the superview's length is shared among the flexible parts (leading margin,
// length, trailing margin) in proportion to their current sizes, or evenly
// when those are all zero.
std::pair<CGFloat, CGFloat> resizeAxis(CGFloat offset, CGFloat length, CGFloat oldSuper, CGFloat newSuper,
                                       bool flexibleLead, bool flexibleLength, bool flexibleTrail) {
    // Example: a part at offset 20 with length 60 in a superview growing from 100 to 200 has
    // margins of 20 and 20. With both margins flexible the total is 40, so each gets 100 * 20 / 40
    // = 50 and the result is offset 70, length 60.
    const CGFloat delta = newSuper - oldSuper;
    if (delta == 0) return {offset, length};
    const CGFloat lead = offset;
    const CGFloat trail = oldSuper - offset - length;
    CGFloat total = 0;
    int flexibleCount = 0;
    if (flexibleLead) total += lead, ++flexibleCount;
    if (flexibleLength) total += length, ++flexibleCount;
    if (flexibleTrail) total += trail, ++flexibleCount;
    // With nothing flexible the part stays put; this also keeps the even split below from dividing
    // by zero.
    if (flexibleCount == 0) return {offset, length};
    auto share = [&](CGFloat part) { return total != 0 ? delta * part / total : delta / flexibleCount; };
    if (flexibleLead) offset += share(lead);
    if (flexibleLength) length += share(length);
    // The trailing margin is not returned: it is whatever the new offset and length leave over.
    return {offset, length};
}

}  // namespace

// The frame's middle becomes the centre, and the bounds start at the origin with the frame's size.
UIView::UIView(CGRect frame)
    : center_{CGRectGetMidX(frame), CGRectGetMidY(frame)}, bounds_{{}, frame.size} {
    assertMainThread();
}

UIView::~UIView() {
    // Subviews and recognisers may have other owners and outlive this view, so their raw pointers
    // to it are cleared here.
    for (const auto& subview : subviews_) subview->superview_ = nullptr;
    for (const auto& recognizer : recognizers_) recognizer->attachTo(nullptr);
    ViewAnimations::shared().forget(*this);
}

std::shared_ptr<UIView> UIView::superview() const {
    // The raw pointer is turned into an owning one through the superview's weak reference, which
    // gives null once the superview's last owner has let go.
    return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

std::shared_ptr<UIView> UIView::shared_from_this() {
    // The shared ownership lives in UIResponder; the cast only restores the view type.
    return std::static_pointer_cast<UIView>(UIResponder::shared_from_this());
}

std::shared_ptr<const UIView> UIView::shared_from_this() const {
    return std::static_pointer_cast<const UIView>(UIResponder::shared_from_this());
}

std::weak_ptr<UIView> UIView::weak_from_this() {
    return std::static_pointer_cast<UIView>(UIResponder::weak_from_this().lock());
}

// --- Geometry

CGRect UIView::frame() const {
    // The bounds' size is laid around (0, 0) so that the transform acts about the centre. With
    // centre (50, 50), size 20 x 10 and a scale of 2, the rect (-20, -10, 40, 20) moves to the
    // frame (30, 40, 40, 20).
    const CGRect centred{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    const CGRect mapped = transform_.isIdentity() ? centred : transform_.apply(centred);
    return {{center_.x + mapped.origin.x, center_.y + mapped.origin.y}, mapped.size};
}

void UIView::setFrame(CGRect frame) {
    assertMainThread();
    CGSize size = frame.size;
    if (!transform_.isIdentity()) {
        // The bounds that the transform maps onto the frame, as the platform's
        // layer computes them; a transform without inverse keeps the size.
        CGAffineTransform linear = transform_;
        // Only the size is wanted here, so the translation is dropped. Under a scale of 2, a frame
        // of 100 x 50 gives bounds of 50 x 25.
        linear.tx = linear.ty = 0;
        size = linear.isInvertible() ? linear.inverted().apply(CGRect{{}, frame.size}).size : bounds_.size;
    }
    // Both calls come before the fields change, while the view still has its old geometry. The
    // other geometry setters keep the same order.
    ScreenDamage::shared().viewWillMove(*this);
    ViewAnimations::shared().noteChange(*this, AnimatedProperty::Geometry);
    center_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
    const CGSize oldSize = bounds_.size;
    bounds_.size = size;
    boundsSizeChanged(oldSize);
}

void UIView::setBounds(CGRect bounds) {
    assertMainThread();
    ScreenDamage::shared().viewWillMove(*this);
    ViewAnimations::shared().noteChange(*this, AnimatedProperty::Geometry);
    const CGSize oldSize = bounds_.size;
    // The centre is left alone, so a new bounds origin shifts the subviews inside the view without
    // moving the view itself.
    bounds_ = bounds;
    boundsSizeChanged(oldSize);
}

void UIView::setCenter(CGPoint center) {
    assertMainThread();
    ScreenDamage::shared().viewWillMove(*this);
    ViewAnimations::shared().noteChange(*this, AnimatedProperty::Geometry);
    center_ = center;
}

void UIView::setTransform(const CGAffineTransform& transform) {
    assertMainThread();
    ScreenDamage::shared().viewWillMove(*this);
    ViewAnimations::shared().noteChange(*this, AnimatedProperty::Transform);
    transform_ = transform;
}

void UIView::boundsSizeChanged(CGSize oldSize) {
    // A change of position or of the bounds origin alone stops here: no autoresizing and no
    // layout.
    if (bounds_.size == oldSize) return;
    if (autoresizesSubviews_) {
        for (const auto& subview : subviews_) subview->autoresize(oldSize, bounds_.size);
    }
    setNeedsLayout();
}

void UIView::autoresize(CGSize oldSuperSize, CGSize newSuperSize) {
    const UIViewAutoresizing mask = autoresizingMask_;
    if (mask == UIViewAutoresizingNone) return;
    // Both axes work from the frame in the superview's coordinates, the same space as the two
    // superview sizes.
    const CGRect old = frame();
    auto [x, width] = resizeAxis(old.origin.x, old.size.width, oldSuperSize.width, newSuperSize.width,
                                 mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
                                 mask & UIViewAutoresizingFlexibleRightMargin);
    auto [y, height] = resizeAxis(old.origin.y, old.size.height, oldSuperSize.height, newSuperSize.height,
                                  mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
                                  mask & UIViewAutoresizingFlexibleBottomMargin);
    // Goes through setFrame, so a changed size passes on to this view's own subviews in turn.
    setFrame({{x, y}, {width, height}});
}

// The base answer ignores the offered size and keeps the current one; sizeToFit applies whatever
// an override returns.
CGSize UIView::sizeThatFits(CGSize /*size*/) const { return bounds_.size; }

void UIView::sizeToFit() {
    const CGPoint origin = frame().origin;
    const CGSize size = sizeThatFits(bounds_.size);
    setFrame({origin, size});
}

// --- The tree

std::shared_ptr<UIWindow> UIView::window() const {
    const UIView* root = this;
    while (root->superview_) root = root->superview_;
    // A tree whose root is not a window gives null. A window asked for its window gives itself.
    auto window = dynamic_cast<const UIWindow*>(root);
    return window ? std::static_pointer_cast<UIWindow>(std::const_pointer_cast<UIView>(window->shared_from_this()))
                  : nullptr;
}

// For a view already listed here this index is one too high after it leaves its place;
// insertSubview cuts it to the list's end.
void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubview(view, subviews_.size()); }

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index) {
    insertSubview(view, index);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    if (view == sibling) return;
    auto found = std::find(subviews_.begin(), subviews_.end(), sibling);
    // With an unknown sibling the view goes to the front; the method for placing below puts it at
    // the back instead.
    if (found == subviews_.end()) return insertSubview(view, subviews_.size());
    // Found before `view` leaves its place, so count the move.
    std::size_t index = static_cast<std::size_t>(found - subviews_.begin()) + 1;
    if (view->superview_ == this) {
        auto current = std::find(subviews_.begin(), subviews_.end(), view);
        // Moving A above B in [A, B, C]: B's index 1 gives 2, and A leaving an earlier place makes
        // it 1. From [B, C] the result is [B, A, C].
        if (current < found) --index;
    }
    insertSubview(view, index);
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    if (view == sibling) return;
    auto found = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (found == subviews_.end()) return insertSubview(view, 0);
    std::size_t index = static_cast<std::size_t>(found - subviews_.begin());
    if (view->superview_ == this) {
        auto current = std::find(subviews_.begin(), subviews_.end(), view);
        // Moving A below C in [A, B, C]: C's index 2 drops to 1 because A stood before it, which
        // gives [B, A, C].
        if (current < found) --index;
    }
    insertSubview(view, index);
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
    assertMainThread();
    // Checked before anything is changed, so a refused insertion leaves both trees as they were.
    // Without it the superview links could form a ring, and the walks up to the root would not
    // end.
    if (view->isSelfOrAncestorOf(*this)) {
        throw Exception(NSInvalidArgumentException, "Can't add a view or its ancestor as its subview");
    }
    if (view->superview_ == this) {
        // A move within this view: no removal hooks, the first responder stays.
        std::erase(subviews_, view);
    } else {
        view->removeFromSuperview();
    }
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    // Noted before the link is overwritten. A view that only changes its place gets no
    // didMoveToSuperview, though didAddSubview is called in both cases.
    const bool moved = view->superview_ != this;
    view->superview_ = this;
    if (moved) view->didMoveToSuperview();
    didAddSubview(view);
    ScreenDamage::shared().viewWillMove(*view);
    // If the view's own flag was already set, this call adds nothing: the view is in the waiting
    // list already.
    view->setNeedsLayout();
    setNeedsLayout();
}

// A view already in place is left alone: a layout that puts it there asks
// for no further layout.
void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    // The superview check comes before back(), as it means the list holds at least this view.
    if (view && view->superview_ == this && subviews_.back() != view) insertSubview(view, subviews_.size());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    if (view && view->superview_ == this && subviews_.front() != view) insertSubview(view, 0);
}

void UIView::removeFromSuperview() {
    assertMainThread();
    UIView* parent = superview_;
    if (!parent) return;
    // The superview may hold the only reference to this view.
    std::shared_ptr<UIView> keepAlive = shared_from_this();
    // Reported while the view is still linked into the tree, before its place is lost.
    ScreenDamage::shared().viewWillMove(*this);
    // A first responder anywhere in this subtree gives up its role before the link to the
    // superview is cut, and cannot refuse.
    endEditing(true);
    // The superview's hook runs with the view still in the list, whereas didMoveToSuperview runs
    // after both links are gone.
    parent->willRemoveSubview(keepAlive);
    std::erase(parent->subviews_, keepAlive);
    superview_ = nullptr;
    didMoveToSuperview();
    parent->setNeedsLayout();
}

bool UIView::endEditing(bool force) {
    auto view = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    // True also means there was nothing to end: no view is first responder, or it lies outside
    // this subtree.
    if (!view || !view->isDescendantOfView(this)) return true;
    if (force) {
        view->forceResignFirstResponder();
        return true;
    }
    // Without force, the answer is whether the first responder agreed to resign.
    return view->resignFirstResponder();
}

bool UIView::isDescendantOfView(const UIView* view) const { return view && view->isSelfOrAncestorOf(*this); }

// Walks up from the other view, so the cost follows the tree's depth and not the number of
// subviews. A view counts as its own ancestor.
bool UIView::isSelfOrAncestorOf(const UIView& view) const {
    for (const UIView* current = &view; current; current = current->superview_) {
        if (current == this) return true;
    }
    return false;
}

std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
    // The view itself comes first, then each subview's whole subtree from back to front; with
    // duplicate tags the first match in that order wins.
    if (tag_ == tag) return shared_from_this();
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// --- Appearance

void UIView::setHidden(bool hidden) {
    assertMainThread();
    // Only a real change marks the screen. Unlike alpha, hiding is not reported to ViewAnimations.
    if (hidden != hidden_) ScreenDamage::shared().viewWillMove(*this);
    hidden_ = hidden;
}

void UIView::setAlpha(CGFloat alpha) {
    assertMainThread();
    // Cut to 0...1 before the comparison, so setting 1.5 on an opaque view counts as no change for
    // the screen.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha != alpha_) ScreenDamage::shared().viewWillMove(*this);
    ViewAnimations::shared().noteChange(*this, AnimatedProperty::Alpha);
    alpha_ = alpha;
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
    assertMainThread();
    ScreenDamage::shared().viewNeedsDisplay(*this);
    ViewAnimations::shared().noteChange(*this, AnimatedProperty::BackgroundColor);
    backgroundColor_ = color;
}

// --- Layout and drawing

void UIView::setNeedsLayout() {
    assertMainThread();
    // A set flag means the view is already waiting, so repeated calls add one entry. After a
    // direct layoutIfNeeded the old entry may remain; the pass skips it because the flag is clear.
    if (needsLayout_) return;
    needsLayout_ = true;
    PendingLayout& pending = pendingLayout();
    pending.views.push_back(weak_from_this());
    if (!pending.scheduled) {
        pending.scheduled = true;
        RunLoop::main().post(runPendingLayout);
    }
}

void UIView::layoutIfNeeded() {
    assertMainThread();
    // Held: a layout may remove the view from its last owner.
    std::shared_ptr<UIView> self = shared_from_this();
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a request made during the layout is kept for a later
        // pass and not wiped out.
        needsLayout_ = false;
        layoutSubviews();
    }
    // A copy, as a layout may add or remove subviews during the walk. The walk goes on below a
    // view that needs no layout itself, since a deeper one may.
    const auto subviews = subviews_;
    for (const auto& subview : subviews) subview->layoutIfNeeded();
}

void UIView::setNeedsDisplay() {
    needsDisplay_ = true;
    ScreenDamage::shared().viewNeedsDisplay(*this);
}

void UIView::displayIfNeeded() {
    if (!needsDisplay_) return;
    // Cleared before drawing, so a setNeedsDisplay from within drawRect stays set for the next
    // time.
    needsDisplay_ = false;
    drawRect(bounds_);
}

// --- Touches

void UIView::setUserInteractionEnabled(bool enabled) {
    assertMainThread();
    userInteractionEnabled_ = enabled;
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    // Subviews are not tried when the point is outside these bounds, so a part of a subview that
    // sticks out cannot be hit.
    if (!pointInside(point)) return nullptr;
    const auto subviews = subviews_;
    // The last subview is the front one, so the search runs backwards and the front view wins
    // where several overlap.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->pointFromSuperview(point))) return hit;
    }
    return shared_from_this();
}

bool UIView::pointInside(CGPoint point) const { return CGRectContainsPoint(bounds_, point); }

// Applies hitTest's conditions on hiding, interaction and alpha to the view and its ancestors,
// without looking at any point.
bool UIView::isReachableByTouch() const {
    for (const UIView* view = this; view; view = view->superview_) {
        if (view->hidden_ || !view->userInteractionEnabled_ || view->alpha_ < 0.01) return false;
    }
    return true;
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    assertMainThread();
    // A recogniser belongs to one view at a time, so it first leaves its former view. Adding it
    // twice to the same view lists it once.
    if (UIView* former = recognizer->attachedView(); former && former != this) {
        former->removeGestureRecognizer(recognizer);
    }
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
    }
    recognizer->attachTo(this);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    assertMainThread();
    // A recogniser not listed here is left untouched, so it stays attached to whatever view it
    // has.
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) return;
    std::erase(recognizers_, recognizer);
    recognizer->attachTo(nullptr);
}

bool UIView::gestureRecognizerShouldBegin(const UIGestureRecognizer& /*recognizer*/) const { return true; }

UIResponder* UIView::nextResponder() const { return superview_; }

// --- Coordinates

CGPoint UIView::pointToSuperview(CGPoint point) const {
    // The middle of the bounds lands on the centre. With bounds (0, 20, 100, 100) and centre (50,
    // 50), the point (0, 20) is (-50, -50) from the middle and, without a transform, maps to (0,
    // 0).
    const CGPoint fromCentre{point.x - CGRectGetMidX(bounds_), point.y - CGRectGetMidY(bounds_)};
    const CGPoint mapped = transform_.apply(fromCentre);
    return {center_.x + mapped.x, center_.y + mapped.y};
}

CGPoint UIView::pointFromSuperview(CGPoint point) const {
    const CGPoint fromCentre{point.x - center_.x, point.y - center_.y};
    // The same steps in reverse, so this needs a transform that has an inverse.
    const CGPoint mapped = transform_.inverted().apply(fromCentre);
    return {CGRectGetMidX(bounds_) + mapped.x, CGRectGetMidY(bounds_) + mapped.y};
}

CGPoint UIView::pointToRoot(CGPoint point, const UIView*& root) const {
    root = this;
    for (const UIView* parent = superview_; parent; parent = parent->superview_) {
        // Here root is still the view whose coordinates the point is in; it moves up only after
        // the conversion. The result is in the topmost view's own coordinates.
        point = root->pointToSuperview(point);
        root = parent;
    }
    return point;
}

CGPoint UIView::pointFromRoot(CGPoint point) const {
    std::vector<const UIView*> chain;
    // The root is left out, because the point already starts in its coordinates. The chain is
    // built from the inside out and applied backwards, outermost view first.
    for (const UIView* view = this; view->superview_; view = view->superview_) chain.push_back(view);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->pointFromSuperview(point);
    return point;
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    const UIView* root = nullptr;
    CGPoint inRoot = pointToRoot(point, root);
    if (!view) return inRoot;
    const UIView* otherRoot = nullptr;
    // The point is of no interest here; the call only finds the other view's root.
    view->pointToRoot({}, otherRoot);
    const bool twoWindows = otherRoot != root && dynamic_cast<const UIWindow*>(root) &&
                            dynamic_cast<const UIWindow*>(otherRoot);
    // A window's frame is in the screen's coordinates.
    if (twoWindows) inRoot = otherRoot->pointFromSuperview(root->pointToSuperview(inRoot));
    return view->pointFromRoot(inRoot);
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    // A null view means the point is in the coordinates of this view's root, matching what
    // convertPointToView gives for null.
    return view ? view->convertPointToView(point, this) : pointFromRoot(point);
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    return CGRectMapCorners(rect, [&](CGPoint point) { return convertPointToView(point, view); });
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    return CGRectMapCorners(rect, [&](CGPoint point) { return convertPointFromView(point, view); });
}

// --- Animations

void UIView::beginAnimations(std::string animationID, void* context) {
    // This and the setters below work on one shared ViewAnimations, so settings are meant to come
    // between begin and commit, as animateWithDuration orders them.
    ViewAnimations::shared().begin(std::move(animationID), context);
}

void UIView::commitAnimations() { ViewAnimations::shared().commit(); }

void UIView::setAnimationDuration(double seconds) { ViewAnimations::shared().setDuration(seconds); }

void UIView::setAnimationDelay(double seconds) { ViewAnimations::shared().setDelay(seconds); }

void UIView::setAnimationCurve(UIViewAnimationCurve curve) { ViewAnimations::shared().setCurve(curve); }

void UIView::setAnimationDelegate(std::weak_ptr<void> delegate) {
    ViewAnimations::shared().setDelegate(std::move(delegate));
}

void UIView::setAnimationWillStartSelector(AnimationWillStart callback) {
    ViewAnimations::shared().setWillStart(std::move(callback));
}

void UIView::setAnimationDidStopSelector(AnimationDidStop callback) {
    ViewAnimations::shared().setDidStop(std::move(callback));
}

void UIView::animateWithDuration(double duration, const Animations& animations, Completion completion) {
    animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseInOut, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                 const Animations& animations, Completion completion) {
    ViewAnimations& shared = ViewAnimations::shared();
    shared.begin("", nullptr);
    shared.setDuration(duration);
    shared.setDelay(delay);
    // The curve sits in four bits of the options starting at bit 16: an option value of 3 << 16
    // gives curve 3.
    shared.setCurve(static_cast<UIViewAnimationCurve>((options >> 16) & 0xF));
    shared.setCompletion(std::move(completion));
    // Property setters called in here report to the same shared object through noteChange, between
    // begin and commit. An empty function is skipped, yet the block is still committed with its
    // completion.
    if (animations) animations();
    shared.commit();
}

}  // namespace velora::platform::ui

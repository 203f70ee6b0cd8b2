/*
 * Scrolls and zooms content by moving the origin of the view's own bounds, which serves as the
 * content offset. The pan and pinch recognisers report to the drag and pinch methods, while wheel
 * steps are replayed as short drags. These paths, like the timed motions, reach the one-argument
 * setContentOffset, which tells the delegate. At most one motion is kept in motion_, and a new
 * drag, pinch or motion stops it first. Delegate calls may release the view, so several methods
 * hold a reference to it while they run.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

CGPoint middleOf(CGSize size) { return {size.width / 2, size.height / 2}; }

// The cast is unchecked: it relies on these recognisers being attached to scroll views only, as
// the constructor does.
UIScrollView* scrollViewOf(const UIGestureRecognizer& recognizer) {
    return static_cast<UIScrollView*>(recognizer.attachedView());
}

// The scroll view's own drag: begins only along an axis the content moves
// on, so that a sideways swipe over a list reaches its rows.
class ScrollViewPan final : public UIPanGestureRecognizer {
protected:
    // A false answer makes UIPanGestureRecognizer::moved fail the gesture instead of waiting for a
    // better direction.
    bool mayBeginWithTranslation(CGPoint translation) const override {
        UIScrollView* scrollView = scrollViewOf(*this);
        return scrollView && scrollView->isScrollEnabled() && scrollView->scrollsAlong(translation);
    }
    void moved(const UITouches& touches) override {
        // Read before the base class changes the state, so that dragBegan comes once, ahead of the
        // first dragMoved.
        const bool wasBegun = state() != UIGestureRecognizerState::Possible;
        UIPanGestureRecognizer::moved(touches);
        UIScrollView* scrollView = scrollViewOf(*this);
        if (!scrollView || (state() != UIGestureRecognizerState::Began && state() != UIGestureRecognizerState::Changed)) {
            return;
        }
        if (!wasBegun) scrollView->dragBegan();
        // The translation counts from the touch-down, so the points spent on passing the
        // hysteresis are included and the content catches up with the finger.
        scrollView->dragMoved(translationInView(nullptr));
    }
    void ended(const UITouches& touches) override {
        const bool begun = state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
        // Taken before the base class ends the gesture, since a reset sets the velocity to zero.
        const CGPoint velocity = velocityInView(nullptr);
        UIPanGestureRecognizer::ended(touches);
        if (UIScrollView* scrollView = scrollViewOf(*this); scrollView && begun) scrollView->dragEnded(velocity);
    }
};

// Passes a begun pinch on to the scroll view, in the same begin, change and end order as the drag.
class ScrollViewPinch final : public UIPinchGestureRecognizer {
protected:
    void moved(const UITouches& touches) override {
        const bool wasBegun = state() != UIGestureRecognizerState::Possible;
        UIPinchGestureRecognizer::moved(touches);
        UIScrollView* scrollView = scrollViewOf(*this);
        if (!scrollView || (state() != UIGestureRecognizerState::Began && state() != UIGestureRecognizerState::Changed)) {
            return;
        }
        // In the scroll view's bounds coordinates, so the content offset is included; pinchChanged
        // takes it off again.
        const CGPoint location = locationInView(scrollView);
        if (!wasBegun) scrollView->pinchBegan(location);
        scrollView->pinchChanged(scale(), location);
    }
    void ended(const UITouches& touches) override {
        const bool begun = state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
        UIPinchGestureRecognizer::ended(touches);
        if (UIScrollView* scrollView = scrollViewOf(*this); scrollView && begun) scrollView->pinchEnded();
    }
};

// Past an edge the content follows at half the distance. With limits 0 and 500, a wanted -40 gives
// -20 and 560 gives 530; without bouncing they give 0 and 500.
CGFloat rubberBand(CGFloat wanted, CGFloat minimum, CGFloat maximum, bool bounces) {
    if (wanted < minimum) return bounces ? minimum - (minimum - wanted) / 2 : minimum;
    if (wanted > maximum) return bounces ? maximum + (wanted - maximum) / 2 : maximum;
    return wanted;
}

void collectScrollViewsToTop(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIScrollView>>& into) {
    // A hidden or nearly transparent view rules out its whole subtree, as its subviews do not show
    // either.
    if (view->isHidden() || view->alpha() < 0.01) return;
    if (auto scrollView = std::dynamic_pointer_cast<UIScrollView>(view); scrollView && scrollView->scrollsToTop()) {
        into.push_back(scrollView);
    }
    for (const auto& subview : view->subviews()) collectScrollViewsToTop(subview, into);
}

}  // namespace

UIScrollView::UIScrollView(CGRect frame)
    : UIView(frame), pan_(std::make_shared<ScrollViewPan>()), pinch_(std::make_shared<ScrollViewPinch>()) {
    setClipsToBounds(true);
    addGestureRecognizer(pan_);
    addGestureRecognizer(pinch_);
}

// The timers hold the view weakly and would stop at their next tick; this ends them at once.
UIScrollView::~UIScrollView() { stopMotion(); }

void UIScrollView::setContentSize(CGSize size) {
    contentSize_ = size;
    setNeedsLayout();
}

void UIScrollView::setContentOffset(CGPoint offset) {
    assertMainThread();
    const CGRect bounds = this->bounds();
    // An unchanged offset causes neither a layout nor a delegate call.
    if (bounds.origin == offset) return;
    setBounds({offset, bounds.size});
    setNeedsLayout();
    // Held: the delegate may drop the last reference.
    std::shared_ptr<UIView> self = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (!animated) {
        // A running motion would overwrite the new offset at its next tick. The one-argument
        // overload leaves motions alone because their ticks call it.
        stopMotion();
        return setContentOffset(offset);
    }
    moveOffset(offset, kAnimationDuration, MotionEnd::ScrollingAnimation);
}

void UIScrollView::setContentInset(UIEdgeInsets insets) {
    contentInset_ = insets;
    setNeedsLayout();
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
    const CGSize size = bounds().size;
    const CGPoint minimum = minimumContentOffset();
    // Content smaller than the view gets the minimum as its maximum too, so it rests at the top
    // left. With a top inset of 20, 100 points of content in a height of 400 would give -300,
    // which is raised to -20. This also keeps the bounds in order for std::clamp.
    return {std::max(minimum.x, contentSize_.width + contentInset_.right - size.width),
            std::max(minimum.y, contentSize_.height + contentInset_.bottom - size.height)};
}

CGPoint UIScrollView::clampedOffset(CGPoint offset) const {
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    const CGRect shown = bounds();
    CGPoint offset = shown.origin;
    // The far edge is handled before the near one, so a rectangle larger than the view ends up
    // showing its left and top. In a view showing 0 to 100, one from 150 to 300 first gives 200,
    // then 150.
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(shown)) offset.x = CGRectGetMaxX(rect) - shown.size.width;
    if (rect.origin.x < offset.x) offset.x = rect.origin.x;
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(shown)) offset.y = CGRectGetMaxY(rect) - shown.size.height;
    if (rect.origin.y < offset.y) offset.y = rect.origin.y;
    setContentOffset(clampedOffset(offset), animated);
}

bool UIScrollView::scrollsHorizontally() const {
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool UIScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

bool UIScrollView::scrollsAlong(CGPoint translation) const {
    // An exact diagonal counts as vertical.
    return std::abs(translation.x) > std::abs(translation.y) ? scrollsHorizontally() : scrollsVertically();
}

// --- Dragging

void UIScrollView::dragBegan() {
    // Touching moving content halts it where it is; the delegate gets no end call for the motion
    // cut short.
    stopMotion();
    tracking_ = true;
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    std::shared_ptr<UIView> self = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->scrollViewWillBeginDragging(*this);
}

void UIScrollView::dragMoved(CGPoint translation) {
    if (!dragging_) return;
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    CGPoint offset = contentOffset();
    if (scrollsHorizontally()) {
        // Worked out from the offset at the drag's start and the whole translation. Starting from
        // the current offset would halve the overshoot again with every move.
        offset.x = rubberBand(dragStartOffset_.x - translation.x, minimum.x, maximum.x, bounces_);
    }
    if (scrollsVertically()) {
        offset.y = rubberBand(dragStartOffset_.y - translation.y, minimum.y, maximum.y, bounces_);
    }
    setContentOffset(offset);
}

// Where the content comes to rest for a velocity given in the content's direction, opposite to the
// finger's. The result is clamped, so content pulled past an edge gets that edge as its target.
CGPoint UIScrollView::restingOffset(CGPoint velocity) const {
    const CGPoint offset = contentOffset();
    if (pagingEnabled_) {
        const CGSize page = bounds().size;
        auto restingPage = [](CGFloat position, CGFloat start, CGFloat speed, CGFloat length) {
            // A view without size has no pages, and the divisions below need a length above 0.
            if (length <= 0) return position;
            const CGFloat startPage = std::round(start / length);
            CGFloat target = std::round(position / length);
            // A flick turns to the next page even when the nearest one lies behind. With pages of
            // 1000, a drag from 1000 to 1200 rests at round(1.2) = 1, offset 1000; a fast flick
            // forward gives floor(1.2) + 1 = 2, offset 2000.
            if (speed > kPageFlickVelocity) target = std::floor(position / length) + 1;
            if (speed < -kPageFlickVelocity) target = std::ceil(position / length) - 1;
            // One drag turns at most one page from where it started, however far it went.
            return std::clamp(target, startPage - 1, startPage + 1) * length;
        };
        return clampedOffset({restingPage(offset.x, dragStartOffset_.x, velocity.x, page.width),
                              restingPage(offset.y, dragStartOffset_.y, velocity.y, page.height)});
    }
    // At or below the threshold speed the content stays where it was let go.
    auto glide = [](CGFloat speed) { return std::abs(speed) > kMinimumFlickVelocity ? speed * kDecelerationTime : 0; };
    return clampedOffset({offset.x + (scrollsHorizontally() ? glide(velocity.x) : 0),
                          offset.y + (scrollsVertically() ? glide(velocity.y) : 0)});
}

void UIScrollView::dragEnded(CGPoint velocity) {
    if (!dragging_) return;
    std::shared_ptr<UIView> self = shared_from_this();
    dragging_ = false;
    tracking_ = false;
    // The content moves against the finger.
    const CGPoint contentVelocity{-velocity.x, -velocity.y};
    // Resting somewhere other than the current offset means a motion has to follow, either a
    // glide, a page turn or a spring back.
    const bool decelerate = restingOffset(contentVelocity) != contentOffset();
    if (auto delegate = delegate_.lock()) delegate->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    // Asked again: the delegate may have moved the content or its inset.
    const CGPoint target = restingOffset(contentVelocity);
    decelerating_ = true;
    if (auto delegate = delegate_.lock()) delegate->scrollViewWillBeginDecelerating(*this);
    const CGPoint offset = contentOffset();
    const CGFloat distance = std::hypot(target.x - offset.x, target.y - offset.y);
    // Content let go past an edge springs back; only content within the
    // edges glides.
    const bool glides = !pagingEnabled_ && offset == clampedOffset(offset) &&
                        std::hypot(contentVelocity.x, contentVelocity.y) > kMinimumFlickVelocity;
    // The time grows with the logarithm of the distance, so doubling a long way adds only
    // kDecelerationTime * ln 2. The floor of 2 keeps the logarithm positive for distances under a
    // point, and the clamp keeps the result between kAnimationDuration and 3 seconds.
    const double duration =
        glides ? std::clamp(kDecelerationTime * std::log(std::max(2.0, 2 * distance)), kAnimationDuration, 3.0)
               : kAnimationDuration;
    moveOffset(target, duration, MotionEnd::Deceleration);
}

// --- Motions on the clock

void UIScrollView::moveOffset(CGPoint target, double duration, MotionEnd end) {
    stopMotion();
    // Set after stopMotion, which clears the flag that dragEnded raised.
    if (end == MotionEnd::Deceleration) decelerating_ = true;
    const CGPoint start = contentOffset();
    if (start == target) {
        // Nothing to move: the motion still takes its time.
        std::weak_ptr<UIView> weak = weak_from_this();
        motion_ = RunLoop::main().performAfter(seconds(duration), [weak, end] {
            if (auto self = std::static_pointer_cast<UIScrollView>(weak.lock())) self->finishMotion(end);
        });
        return;
    }
    // On the heap because the lambda is not mutable: it can change what the pointer refers to, but
    // not a captured double.
    auto elapsed = std::make_shared<double>(0);
    std::weak_ptr<UIView> weak = weak_from_this();
    motion_ = RunLoop::main().addTimer(seconds(kFrameInterval), true,
                                       [weak, start, target, duration, end, elapsed](Timer& timer) {
                                           auto self = std::static_pointer_cast<UIScrollView>(weak.lock());
                                           if (!self) return timer.invalidate();
                                           *elapsed += kFrameInterval;
                                           // Time is counted in ticks of kFrameInterval, not read
                                           // from a clock, so late ticks stretch the motion. The
                                           // cap at 1 makes the last tick land on the target.
                                           const double progress = std::min(1.0, *elapsed / duration);
                                           // Fast at first, then slowing: halfway through the time
                                           // it gives 1 - 0.5^3 = 0.875, which is 175 of a
                                           // 200-point move.
                                           const double eased = 1 - std::pow(1 - progress, 3);
                                           self->setContentOffset({start.x + (target.x - start.x) * eased,
                                                                   start.y + (target.y - start.y) * eased});
                                           if (progress < 1) return;
                                           timer.invalidate();
                                           self->finishMotion(end);
                                       });
}

// Ends the motion without telling the delegate; only finishMotion reports an end.
void UIScrollView::stopMotion() {
    if (motion_) motion_->invalidate();
    motion_.reset();
    decelerating_ = false;
}

void UIScrollView::finishMotion(MotionEnd end) {
    std::shared_ptr<UIView> self = shared_from_this();
    // Cleared before the delegate is called, so that it sees the motion as over and a new one it
    // starts is not wiped out here.
    motion_.reset();
    decelerating_ = false;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    switch (end) {
        case MotionEnd::Deceleration: delegate->scrollViewDidEndDecelerating(*this); break;
        case MotionEnd::ScrollingAnimation: delegate->scrollViewDidEndScrollingAnimation(*this); break;
        case MotionEnd::Zoom: delegate->scrollViewDidEndZooming(*this, zoomingView().get(), zoomScale_); break;
    }
}

bool UIScrollView::scrollByWheel(CGPoint delta) {
    const bool across = std::abs(delta.x) > std::abs(delta.y);
    if (!scrollEnabled_ || !(across ? scrollsHorizontally() : scrollsVertically())) return false;
    std::shared_ptr<UIView> self = shared_from_this();
    const CGPoint start = contentOffset();
    // Clamped before the drag is played, so a wheel step does not pull the content past an edge as
    // a finger can.
    const CGPoint target = clampedOffset({start.x + (scrollsHorizontally() ? delta.x : 0),
                                          start.y + (scrollsVertically() ? delta.y : 0)});
    dragBegan();
    // dragMoved subtracts the translation, hence start minus target: from offset 100 to 150 the
    // translation is -50, and 100 - (-50) = 150.
    dragMoved({start.x - target.x, start.y - target.y});
    // Faster than a flick, so that a page turns; a list stops where it is.
    auto flick = [](CGFloat step) { return step == 0 ? 0 : (step > 0 ? -2 : 2) * kPageFlickVelocity; };
    dragEnded(pagingEnabled_ ? CGPoint{flick(delta.x), flick(delta.y)} : CGPoint{});
    return true;
}

bool UIScrollView::scrollToTopForStatusBarTap() {
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window) return false;
    std::vector<std::shared_ptr<UIScrollView>> candidates;
    collectScrollViewsToTop(window, candidates);
    // With several scroll views willing to go to the top it is unclear which one is meant, so none
    // moves. Nested ones count separately.
    if (candidates.size() != 1) return false;
    const auto& scrollView = candidates.front();
    auto delegate = scrollView->delegate();
    if (delegate && !delegate->scrollViewShouldScrollToTop(*scrollView)) return false;
    // Minus the top inset is the topmost resting offset; the horizontal position is kept.
    scrollView->setContentOffset({scrollView->contentOffset().x, -scrollView->contentInset().top});
    if (delegate) delegate->scrollViewDidScrollToTop(*scrollView);
    return true;
}

bool UIScrollView::mayTakeContentTouch(const UIView& view) {
    for (std::shared_ptr<UIView> above = view.superview(); above; above = above->superview()) {
        auto scrollView = std::dynamic_pointer_cast<UIScrollView>(above);
        // The search goes on outwards past a scroll view that cannot claim the touch, since one
        // further out still may. A pan that is still Possible has not decided whether the touch is
        // a drag.
        if (!scrollView || !scrollView->delaysContentTouches_ || !scrollView->scrollEnabled_) continue;
        const UIPanGestureRecognizer& pan = *scrollView->pan_;
        if (pan.isEnabled() && pan.state() == UIGestureRecognizerState::Possible) return true;
    }
    return false;
}

// --- Zooming

std::shared_ptr<UIView> UIScrollView::zoomingView() {
    auto delegate = delegate_.lock();
    return delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
}

// Scales the zoomed view and scrolls so that `anchor`, a point of the unscaled content, appears at
// `place`, measured from the top left of the visible area. For anchor x 100, scale 2 and place x
// 150 the offset is 100 * 2 - 150 = 50, as far as the limits allow.
void UIScrollView::applyZoomScale(CGFloat scale, CGPoint anchor, CGPoint place) {
    std::shared_ptr<UIView> view = zoomingView();
    if (!view) return;
    zoomScale_ = scale;
    const CGSize size = view->bounds().size;
    view->setTransform(CGAffineTransform::makeScale(scale, scale));
    // The transform scales about the centre, so the centre moves to half the scaled size to keep
    // the top left corner at the content's origin.
    view->setCenter({size.width * scale / 2, size.height * scale / 2});
    // Must precede the clamping below, whose maximum offset depends on the content size.
    contentSize_ = {size.width * scale, size.height * scale};
    setContentOffset(clampedOffset({anchor.x * scale - place.x, anchor.y * scale - place.y}));
    setNeedsLayout();
    if (auto delegate = delegate_.lock()) delegate->scrollViewDidZoom(*this);
}

void UIScrollView::setZoomScale(CGFloat scale, bool animated) {
    assertMainThread();
    std::shared_ptr<UIView> view = zoomingView();
    if (!view) return;
    const CGRect shown = bounds();
    // Dividing by the present scale gives the middle in unscaled content, which stays valid at any
    // other scale: a middle at 400 under scale 2 is the point 200.
    const CGPoint centre{CGRectGetMidX(shown) / zoomScale_, CGRectGetMidY(shown) / zoomScale_};
    const CGFloat target = std::clamp(scale, minimumZoomScale_, maximumZoomScale_);
    if (animated) return animateZoom(target, centre);
    applyZoomScale(target, centre, middleOf(shown.size));
}

void UIScrollView::zoomToRect(CGRect rect, bool animated) {
    assertMainThread();
    if (!zoomingView() || rect.size.width <= 0 || rect.size.height <= 0) return;
    const CGSize shown = bounds().size;
    // The smaller ratio lets the whole rectangle fit. In a view of 1024 x 768, a rectangle of 512
    // x 256 gives 2 and 3, so 2 is taken.
    const CGFloat scale = std::clamp(std::min(shown.width / rect.size.width, shown.height / rect.size.height),
                                     minimumZoomScale_, maximumZoomScale_);
    const CGPoint centre{CGRectGetMidX(rect), CGRectGetMidY(rect)};
    if (animated) return animateZoom(scale, centre);
    applyZoomScale(scale, centre, middleOf(shown));
    // The target is the current offset, so moveOffset moves nothing and only schedules the end of
    // the zoom on the main run loop.
    moveOffset(contentOffset(), 0, MotionEnd::Zoom);
}

void UIScrollView::animateZoom(CGFloat scale, CGPoint centreInContent) {
    stopMotion();
    const CGFloat startScale = zoomScale_;
    const CGRect shown = bounds();
    const CGPoint startCentre{CGRectGetMidX(shown) / zoomScale_, CGRectGetMidY(shown) / zoomScale_};
    auto elapsed = std::make_shared<double>(0);
    std::weak_ptr<UIView> weak = weak_from_this();
    motion_ = RunLoop::main().addTimer(
        seconds(kFrameInterval), true, [weak, startScale, startCentre, scale, centreInContent, elapsed](Timer& timer) {
            auto self = std::static_pointer_cast<UIScrollView>(weak.lock());
            if (!self) return timer.invalidate();
            *elapsed += kFrameInterval;
            const double progress = std::min(1.0, *elapsed / kAnimationDuration);
            const double eased = 1 - std::pow(1 - progress, 3);
            // Scale and centre advance by the same eased fraction, so both arrive on the last
            // tick.
            self->applyZoomScale(startScale + (scale - startScale) * eased,
                                 {startCentre.x + (centreInContent.x - startCentre.x) * eased,
                                  startCentre.y + (centreInContent.y - startCentre.y) * eased},
                                 middleOf(self->bounds().size));
            if (progress < 1) return;
            timer.invalidate();
            self->finishMotion(MotionEnd::Zoom);
        });
}

void UIScrollView::pinchBegan(CGPoint location) {
    stopMotion();
    zooming_ = true;
    pinchStartScale_ = zoomScale_;
    // The unscaled content point under the fingers, kept for the whole pinch: a location of 300 at
    // scale 1.5 is the point 200.
    pinchAnchor_ = {location.x / zoomScale_, location.y / zoomScale_};
    std::shared_ptr<UIView> view = zoomingView();
    if (auto delegate = delegate_.lock()) delegate->scrollViewWillBeginZooming(*this, view.get());
}

void UIScrollView::pinchChanged(CGFloat scale, CGPoint location) {
    if (!zooming_) return;
    const CGPoint offset = contentOffset();
    // The recogniser's scale is relative to the start of the pinch, so it multiplies the starting
    // scale, not the current one: 1.5 with a gesture scale of 2 gives 3, if the limits allow.
    // Taking the offset off the location gives the fingers' place in the visible area, so the
    // content follows them.
    applyZoomScale(std::clamp(pinchStartScale_ * scale, minimumZoomScale_, maximumZoomScale_), pinchAnchor_,
                   {location.x - offset.x, location.y - offset.y});
}

void UIScrollView::pinchEnded() {
    if (!zooming_) return;
    zooming_ = false;
    // A pinch has no timer of its own; this shares the closing delegate call with the animated
    // zoom.
    finishMotion(MotionEnd::Zoom);
}

}  // namespace velora::platform::ui

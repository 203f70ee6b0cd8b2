#pragma once

#include <memory>

#include "platform/foundation/Timer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIScrollView;

// What a scroll view tells and asks its delegate; every operation is
// optional. A drag: will-begin-dragging, did-scroll with each move,
// did-end-dragging (with whether it decelerates), then, when it does,
// will-begin-decelerating, did-scroll with each step and
// did-end-decelerating. A zoom: will-begin-zooming, did-zoom,
// did-end-zooming.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDragging(UIScrollView& /*scrollView*/, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView& /*scrollView*/) {}
    virtual bool scrollViewShouldScrollToTop(UIScrollView& /*scrollView*/) { return true; }
    virtual void scrollViewDidScrollToTop(UIScrollView& /*scrollView*/) {}
    // Null (the default) means the scroll view does not zoom.
    virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView& /*scrollView*/) { return nullptr; }
    virtual void scrollViewWillBeginZooming(UIScrollView& /*scrollView*/, UIView* /*view*/) {}
    virtual void scrollViewDidZoom(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndZooming(UIScrollView& /*scrollView*/, UIView* /*view*/, CGFloat /*scale*/) {}
};

// A view whose content is larger than itself: the content offset (the
// bounds' origin) says which part shows. One finger drags the content
// (along the axes it is larger than the view, or that always bounce; past
// the edges only half as far, and only when it bounces); letting go with
// speed decelerates it to rest, on a page boundary when paging, and back
// within the edges (the content inset counts as content). Two fingers zoom
// the delegate's view for zooming between the minimum and maximum scales.
//
// Every change of the offset tells the delegate did-scroll and asks for
// layout (layoutSubviews runs after each scroll). Motions that take time
// (deceleration, animated offsets and zooms) move in steps of kFrameInterval
// on the run loop's clock; every other change takes effect at once. A new
// drag stops a deceleration where it is.
//
// A touch on the content of a scroll view that delays content touches is
// held from its view (UITouch::holdFromView) for kContentTouchDelay: a touch
// that becomes a drag in that time scrolls and its view never hears of it;
// one that lifts, stays put, or moves where the scroll view cannot scroll
// reaches its view, touchesBegan first. A drag that begins later cancels the
// view's touch.
//
// The delegate is not owned. Main thread only; views live in
// std::shared_ptr.
class UIScrollView : public UIView {
public:
    static constexpr double kFrameInterval = 0.02;
    static constexpr double kAnimationDuration = 0.3;
    // The time constant of a free deceleration: it covers velocity times
    // this before it comes to rest.
    static constexpr double kDecelerationTime = 0.5;
    // Slower releases than this do not decelerate; faster ones turn a page.
    static constexpr CGFloat kMinimumFlickVelocity = 50;
    static constexpr CGFloat kPageFlickVelocity = 300;
    static constexpr double kContentTouchDelay = 0.15;

    explicit UIScrollView(CGRect frame = {});
    ~UIScrollView() override;

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    // Animated, the offset moves in steps and the delegate hears
    // did-end-scrolling-animation at the end.
    void setContentOffset(CGPoint offset, bool animated);
    const UIEdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets insets);
    const UIEdgeInsets& scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(UIEdgeInsets insets) { scrollIndicatorInsets_ = insets; }
    // Scrolls as little as makes `rect` (content coordinates) show.
    void scrollRectToVisible(CGRect rect, bool animated);

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounces) { alwaysBounceVertical_ = bounces; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounces) { alwaysBounceHorizontal_ = bounces; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool isDirectionalLockEnabled() const { return directionalLockEnabled_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLockEnabled_ = enabled; }
    void flashScrollIndicators() {}

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isZooming() const { return zooming_; }

    CGFloat minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(CGFloat scale) { minimumZoomScale_ = scale; }
    CGFloat maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(CGFloat scale) { maximumZoomScale_ = scale; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }
    CGFloat zoomScale() const { return zoomScale_; }
    // Kept between the minimum and maximum; nothing without a view for
    // zooming. The middle of what shows stays in the middle. Animated, the
    // scale moves in steps over kAnimationDuration; did-end-zooming follows
    // either way.
    void setZoomScale(CGFloat scale, bool animated = false);
    // Zooms so that `rect` (in the zoomed view's coordinates) fills the
    // view as far as the scales allow, and shows it in the middle; animated
    // as setZoomScale is.
    void zoomToRect(CGRect rect, bool animated);

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer() const { return pan_; }
    std::shared_ptr<UIPinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

    // The offsets the content may rest at (the inset counts as content).
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    // Whether a drag with this translation moves the content.
    bool scrollsAlong(CGPoint translation) const;

    // The platform's side: the gestures of the scroll view's recognisers,
    // a desktop's wheel and a tap on the status bar.
    // A subclass that reacts to the start of a drag calls the base.
    virtual void dragBegan();
    void dragMoved(CGPoint translation);
    void dragEnded(CGPoint velocity);
    // A pinch about `location` (in the scroll view's coordinates): the
    // content under it stays under it while the scale changes.
    void pinchBegan(CGPoint location);
    void pinchChanged(CGFloat scale, CGPoint location);
    void pinchEnded();
    // A turn of a wheel by `delta` points: a short drag without speed that
    // stops at the edges (the delegate hears it as one) along the axes the
    // content moves on; a paging scroll view turns a page in its direction
    // instead. False when the scroll view does not scroll that way.
    bool scrollByWheel(CGPoint delta);
    // Scrolls the one shown scroll view of the key window that scrolls to
    // the top (and whose delegate agrees) to its top. False when there is
    // not exactly one.
    static bool scrollToTopForStatusBarTap();
    // Whether a scroll view around `view` that delays content touches may
    // still take the finger on `view` as its drag; the window holds the
    // touch from `view` while it may.
    static bool mayTakeContentTouch(const UIView& view);

private:
    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    UIEdgeInsets scrollIndicatorInsets_;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollsToTop_ = true;
    bool showsVerticalScrollIndicator_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool delaysContentTouches_ = true;
    bool directionalLockEnabled_ = false;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool zooming_ = false;
    CGFloat minimumZoomScale_ = 1;
    CGFloat maximumZoomScale_ = 1;
    CGFloat zoomScale_ = 1;
    bool bouncesZoom_ = true;
    CGFloat pinchStartScale_ = 1;
    CGPoint pinchAnchor_;  // the content point under the pinch, unscaled
    CGPoint dragStartOffset_;
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::shared_ptr<UIPinchGestureRecognizer> pinch_;
    TimerRef motion_;

    enum class MotionEnd { Deceleration, ScrollingAnimation, Zoom };
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    CGPoint clampedOffset(CGPoint offset) const;
    // Where a release with `velocity` comes to rest.
    CGPoint restingOffset(CGPoint velocity) const;
    // Moves the offset to `target` in steps over `duration`, then ends as said.
    void moveOffset(CGPoint target, double duration, MotionEnd end);
    void stopMotion();
    void finishMotion(MotionEnd end);
    std::shared_ptr<UIView> zoomingView();
    // `anchor` (unscaled content) ends at `place` of what shows.
    void applyZoomScale(CGFloat scale, CGPoint anchor, CGPoint place);
    // Moves the scale and the middle of what shows in steps over
    // kAnimationDuration, then ends as a zoom.
    void animateZoom(CGFloat scale, CGPoint centreInContent);
};

}  // namespace velora::platform::ui

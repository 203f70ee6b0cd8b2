#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CALayer.h"
#include "platform/ui/CGAffineTransform.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIWindow;
class UIGestureRecognizer;

enum class UIViewContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Which of a view's margins and sizes follow a change of its superview's
// size; a mask of these bits.
using UIViewAutoresizing = unsigned;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

enum class UIViewAnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// Options of a block animation; of these only the curve matters here.
using UIViewAnimationOptions = unsigned;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;

// A rectangle of the headless screen: its place in the view tree, its
// geometry in points, how it looks and how it takes touches. Nothing is drawn
// here; the drawing layer reads this state.
//
// Geometry: the frame is in the superview's coordinates and derives from the
// centre, the bounds size and the transform (about the centre), as on the
// platform; setting the frame of a transformed view sets the centre and the
// bounds size that the transform maps onto it. A change of the bounds size
// resizes the subviews by their autoresizing masks at once and asks for
// layout (layoutSubviews), which runs on the next turn of the main run loop or
// at layoutIfNeeded.
//
// Animations never delay a value: inside an animation a property takes its
// new value at once; the animation only delays its completion, on the run
// loop's clock (see beginAnimations and animateWithDuration).
//
// Views live in std::shared_ptr (make them with std::make_shared): a
// superview owns its subviews, a subview only refers back to its superview.
// A view may add subviews (and recognisers) in its own constructor.
// Main thread only: a call from another thread stops the debug build.
class UIView : public UIResponder {
public:
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    using AnimationWillStart = std::function<void(const std::string& animationID, void* context)>;
    using AnimationDidStop = std::function<void(const std::string& animationID, bool finished, void* context)>;

    explicit UIView(CGRect frame = {});
    ~UIView() override;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    std::shared_ptr<UIView> shared_from_this();
    std::shared_ptr<const UIView> shared_from_this() const;
    std::weak_ptr<UIView> weak_from_this();

    // Geometry.
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    const CGAffineTransform& transform() const { return transform_; }
    void setTransform(const CGAffineTransform& transform);
    // The size the view would like within `size`; its current size unless a
    // subclass knows better (an image view its image's, a label its text's).
    virtual CGSize sizeThatFits(CGSize size) const;
    // Resizes the bounds to sizeThatFits, keeping the frame's origin.
    void sizeToFit();

    // The tree. Subviews are back to front: the last is on top.
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // Null for a view that is in no tree (and while the superview is still
    // in its constructor).
    std::shared_ptr<UIView> superview() const;
    // The window at the root of the view's tree, or null.
    std::shared_ptr<UIWindow> window() const;
    // Each puts `view` into this view's subviews, taking it from its former
    // superview, and raises NSInvalidArgumentException for the view itself or
    // one of its ancestors, which would make the tree a cycle.
    void addSubview(const std::shared_ptr<UIView>& view);
    // An index past the end puts the view on top.
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index);
    // A sibling that is not a subview puts the view on top (above) or at the
    // bottom (below); the view itself as its sibling changes nothing.
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    // Nothing for a view that is not a subview.
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    // The first responder in the removed tree resigns first.
    virtual void removeFromSuperview();
    // The first responder in this view's tree resigns; with `force`, without
    // being asked. Answers whether none is left in the tree.
    bool endEditing(bool force);
    // True for the view itself too.
    bool isDescendantOfView(const UIView* view) const;
    // The view itself or the first of its descendants, depth first in subview
    // order, with the tag; null when none has it.
    std::shared_ptr<UIView> viewWithTag(int tag);

    // Appearance.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    CGFloat alpha() const { return alpha_; }
    // Kept between 0 and 1.
    void setAlpha(CGFloat alpha);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
    // Empty: no colour (the platform's nil), which draws nothing.
    const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<UIColor> color);
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    CALayer& layer() { return layer_; }
    const CALayer& layer() const { return layer_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    // Layout and drawing.
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }
    // Asks for layoutSubviews on the next turn of the main run loop.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs the layout asked for in this view and below it, parents first.
    void layoutIfNeeded();
    // A subclass places its subviews here; the base does nothing.
    virtual void layoutSubviews() {}
    // Also marks where the view shows as changed (ScreenDamage).
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // The drawing layer's call: drawRect with the bounds when asked for.
    void displayIfNeeded();
    // A subclass draws itself here (into the drawing layer's current
    // context); the base draws nothing.
    virtual void drawRect(CGRect /*rect*/) {}

    // Touches.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    // The deepest view at `point` (in this view's coordinates) that takes
    // touches: null when this view is hidden, almost transparent (alpha
    // below 0.01), closed to touches or does not contain the point; the
    // subviews are asked front to back.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point);
    virtual bool pointInside(CGPoint point) const;
    // Whether a touch can reach the view: it and every ancestor are shown and
    // take interaction.
    bool isReachableByTouch() const;
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Asked before a recogniser of this view or of an ancestor begins for a
    // touch on this view; a control refuses taps meant for its ancestors.
    virtual bool gestureRecognizerShouldBegin(const UIGestureRecognizer& recognizer) const;
    UIResponder* nextResponder() const override;

    // Coordinate conversion. A null view stands for the window's coordinates
    // (the root's, for a tree without a window); between windows through the
    // screen's.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(CGRect rect, const UIView* view) const;
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;

    // Animations. A begun animation collects the changes made until its
    // commit; its settings apply to the innermost begun animation. Defaults:
    // 0.2 s, no delay, ease-in-out. Its delegate's callbacks run on the main
    // run loop: will-start after the delay, did-stop when delay and duration
    // have passed on the clock (finished) or when a later animation took over
    // every property it changed (not finished). An animation that changes
    // nothing stops on the next turn of the loop. A delegate, when one is
    // set, is not owned; once it is gone its callbacks are skipped.
    static void beginAnimations(std::string animationID, void* context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationDelegate(std::weak_ptr<void> delegate);
    static void setAnimationWillStartSelector(AnimationWillStart callback);
    static void setAnimationDidStopSelector(AnimationDidStop callback);
    // Runs `animations` at once inside an animation; `completion` runs on the
    // main run loop as a did-stop callback would.
    static void animateWithDuration(double duration, const Animations& animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                    const Animations& animations, Completion completion = {});

protected:
    // One step up or down the tree: between this view's coordinates and its
    // superview's (for a window, the screen's).
    CGPoint pointToSuperview(CGPoint point) const;
    CGPoint pointFromSuperview(CGPoint point) const;

    // Hooks for subclasses.
    virtual void didAddSubview(const std::shared_ptr<UIView>& /*subview*/) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>& /*subview*/) {}
    virtual void didMoveToSuperview() {}

private:
    CGPoint center_;
    CGRect bounds_;
    CGAffineTransform transform_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    // Set while this view is among the superview's subviews; the superview
    // clears it when it goes, so it never dangles. A plain pointer, so that a
    // view can build its subviews in its constructor.
    UIView* superview_ = nullptr;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    CALayer layer_{*this};
    std::optional<UIColor> backgroundColor_;
    std::string accessibilityLabel_;
    CGFloat alpha_ = 1;
    int tag_ = 0;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
    bool hidden_ = false;
    bool opaque_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = false;
    bool needsDisplay_ = false;

    bool isSelfOrAncestorOf(const UIView& view) const;
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void boundsSizeChanged(CGSize oldSize);
    void autoresize(CGSize oldSuperSize, CGSize newSuperSize);
    // Maps a point into the coordinates of the view's root; `root` is set to it.
    CGPoint pointToRoot(CGPoint point, const UIView*& root) const;
    CGPoint pointFromRoot(CGPoint point) const;
};

}  // namespace velora::platform::ui

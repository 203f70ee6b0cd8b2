/*
 * Takes an overlay from its first appearance to its removal and lays out and draws its box. A
 * change to a shown property is stored first, then applied to the subviews on the main thread.
 * Layout measures the contents and stores the box size that drawing reads later. The start time is
 * the shared state of showing: appear sets it, disappear clears it, and the end of a fade checks
 * it before finishing. Background tasks touch no views; they post their clean-up to the main run
 * loop, which leads into the normal hide.
 */
#include "Classes/uikit/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/UIWindow.h"
#include "Classes/uikit/RoundProgressView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr UIViewAutoresizing kFlexibleMargins = UIViewAutoresizingFlexibleLeftMargin |
                                                UIViewAutoresizingFlexibleRightMargin |
                                                UIViewAutoresizingFlexibleTopMargin |
                                                UIViewAutoresizingFlexibleBottomMargin;
constexpr CGFloat kZoomLarge = 1.5;
constexpr CGFloat kZoomSmall = 0.5;
// The fade-out animates down to this value; done then sets the alpha to 0.
constexpr CGFloat kFadedAlpha = 0.02;
constexpr CGFloat kDimAlpha = 0.75;

// Halves away from zero, as the platform's round() does.
CGFloat rounded(CGFloat value) { return std::round(value); }

std::shared_ptr<UILabel> makeLabel(CGRect frame) {
    auto label = std::make_shared<UILabel>(frame);
    label->setAdjustsFontSizeToFitWidth(false);
    label->setTextAlignment(UITextAlignment::Center);
    label->setOpaque(false);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::whiteColor());
    return label;
}

// Zooming out appears at 1.5 and shrinks to 1, then leaves towards 0.5; the other case runs from
// 0.5 to 1 and on to 1.5. The scale is applied to the rotation, so a turned overlay stays turned
// while it zooms. Callers ask zooms first, so a plain fade gets no scale.
CGAffineTransform zoomed(const CGAffineTransform& rotation, std::int32_t type, bool appearing) {
    if (type == ProgressHUD::kAnimationZoomOut) {
        const CGFloat scale = appearing ? kZoomLarge : kZoomSmall;
        return rotation.scaled(scale, scale);
    }
    const CGFloat scale = appearing ? kZoomSmall : kZoomLarge;
    return rotation.scaled(scale, scale);
}

bool zooms(std::int32_t type) {
    return type == ProgressHUD::kAnimationZoomOut || type == ProgressHUD::kAnimationZoomIn;
}

// Four quarter arcs in turn, with the straight edges drawn as each arc joins the end of the one
// before. A box of 100 by 60 at the origin starts at (10, 0), and its first arc is centred on (90,
// 10).
void addRoundedBox(GraphicsContext& context, CGRect box) {
    const CGFloat r = ProgressHUD::kCornerRadius;
    const CGFloat left = box.origin.x;
    const CGFloat top = box.origin.y;
    const CGFloat right = left + box.size.width;
    const CGFloat bottom = top + box.size.height;
    context.beginPath();
    context.moveToPoint(left + r, top);
    context.addArc(right - r, top + r, r, 3 * std::numbers::pi / 2, 0, 0);
    context.addArc(right - r, bottom - r, r, 0, std::numbers::pi / 2, 0);
    context.addArc(left + r, bottom - r, r, std::numbers::pi / 2, std::numbers::pi, 0);
    context.addArc(left + r, top + r, r, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
    context.closePath();
}

}  // namespace

// The overlay starts with alpha 0, so it can be added to a view before show is called. The labels
// are made here because applyChange uses them without a check, and the default mode gives it a
// spinner at once.
ProgressHUD::ProgressHUD(CGRect frame) : UIView(frame) {
    setAutoresizingMask(kFlexibleMargins);
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    setAlpha(0);
    setupLabels();
    updateIndicators();
    UIDevice::currentDevice().beginGeneratingDeviceOrientationNotifications();
    NotificationCenter::defaultCenter().addObserver(this, UIDevice::kOrientationDidChangeNotification, nullptr,
                                                    [this](const Notification&) { deviceOrientationDidChange(); });
}

ProgressHUD::~ProgressHUD() {
    // The observer holds a plain pointer to this object, so it must be removed before the object
    // goes. The end call below balances the begin call of the constructor.
    NotificationCenter::defaultCenter().removeObserver(this);
    UIDevice::currentDevice().endGeneratingDeviceOrientationNotifications();
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithView(const std::shared_ptr<UIView>& view) {
    auto hud = std::make_shared<ProgressHUD>(view ? view->bounds() : CGRect{});
    // There is no superview yet, so the turn works on the bounds just copied from the window.
    if (std::dynamic_pointer_cast<UIWindow>(view)) hud->setTransformForCurrentOrientation(false);
    return hud;
}

// The view must not be null, since its centre is read; showHUDAddedTo accepts a null view.
std::shared_ptr<ProgressHUD> ProgressHUD::showLoading(const std::shared_ptr<UIView>& view, const std::string& label) {
    auto hud = initWithView(view);
    hud->setLabelText(label);
    hud->setBackgroundColor(UIColor::clearColor());
    hud->setCenter(view->center());
    view->addSubview(hud);
    hud->show(true);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithWindow(const std::shared_ptr<UIView>& window) {
    return initWithView(window);
}

// --- Properties the views show ---------------------------------------------

void ProgressHUD::setMode(std::int32_t mode) {
    // The value is stored before the change is announced, because applyChange reads it back from
    // the field. The other setters of shown properties keep the same order.
    write(mode_, mode);
    observedChanged(Observed::Mode);
}

void ProgressHUD::setCustomView(std::shared_ptr<UIView> view) {
    write(customView_, std::move(view));
    observedChanged(Observed::CustomView);
}

void ProgressHUD::setLabelText(std::string text) {
    write(labelText_, std::move(text));
    observedChanged(Observed::LabelText);
}

void ProgressHUD::setDetailsLabelText(std::string text) {
    write(detailsLabelText_, std::move(text));
    observedChanged(Observed::DetailsLabelText);
}

void ProgressHUD::setLabelFont(UIFont font) {
    write(labelFont_, std::move(font));
    observedChanged(Observed::LabelFont);
}

void ProgressHUD::setDetailsLabelFont(UIFont font) {
    write(detailsLabelFont_, std::move(font));
    observedChanged(Observed::DetailsLabelFont);
}

void ProgressHUD::setProgress(float progress) {
    write(progress_, progress);
    observedChanged(Observed::Progress);
}

// Only the key travels to the main thread, not the value. Two quick changes of one text from a
// worker may therefore both apply the later text, which does no harm.
void ProgressHUD::observedChanged(Observed key) {
    if (RunLoop::isMainThread()) {
        applyChange(key);
        return;
    }
    // The posted task holds a weak pointer, so it neither keeps the overlay alive nor runs on one
    // that has gone.
    RunLoop::main().post([weak = weak_from_this(), key] {
        if (auto view = std::static_pointer_cast<ProgressHUD>(weak.lock())) view->applyChange(key);
    });
}

void ProgressHUD::applyChange(Observed key) {
    switch (key) {
    case Observed::Mode:
    case Observed::CustomView: updateIndicators(); break;
    case Observed::LabelText:
    case Observed::LabelFont:
        label_->setText(labelText());
        label_->setFont(labelFont());
        break;
    case Observed::DetailsLabelText:
    case Observed::DetailsLabelFont:
        detailsLabel_->setText(detailsLabelText());
        detailsLabel_->setFont(detailsLabelFont());
        break;
    case Observed::Progress:
        // Returns instead of breaking, as progress does not alter the box and needs no new layout
        // here. With a spinner or a custom view the number is merely stored.
        if (auto round = std::dynamic_pointer_cast<RoundProgressView>(indicator())) round->setProgress(progress());
        return;
    }
    setNeedsLayout();
    setNeedsDisplay();
}

// --- Subviews -----------------------------------------------------------------

void ProgressHUD::setupLabels() {
    label_ = makeLabel(bounds());
    label_->setFont(labelFont());
    label_->setText(labelText());
    addSubview(label_);
    detailsLabel_ = makeLabel(bounds());
    detailsLabel_->setFont(detailsLabelFont());
    detailsLabel_->setText(detailsLabelText());
    // Zero lifts the line limit, so long details wrap within the width that layout gives them.
    detailsLabel_->setNumberOfLines(0);
    addSubview(detailsLabel_);
}

// The old view leaves the tree before the new one takes its place, so two indicators never stand
// side by side here. Null leaves the overlay without one.
void ProgressHUD::replaceIndicator(std::shared_ptr<UIView> indicator) {
    if (auto old = this->indicator()) old->removeFromSuperview();
    write(indicator_, indicator);
    if (indicator) addSubview(indicator);
}

void ProgressHUD::updateIndicators() {
    const auto current = indicator();
    switch (mode()) {
    case kModeIndeterminate:
        // A spinner already in place is kept, so setting the same mode again does not restart it.
        if (!std::dynamic_pointer_cast<UIActivityIndicatorView>(current)) {
            auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
            spinner->startAnimating();
            replaceIndicator(spinner);
        }
        break;
    case kModeText: replaceIndicator(nullptr); break;
    case kModeCustomView: {
        auto custom = customView();
        // Compares the views themselves: giving the same one again changes nothing, and a null
        // custom view takes the present indicator away.
        if (current != custom) replaceIndicator(custom);
        break;
    }
    case kModeDeterminate:
    case kModeAnnularDeterminate: {
        // Pie and ring share one view class, so a switch from pie to ring keeps the view and the
        // progress it shows.
        auto round = std::dynamic_pointer_cast<RoundProgressView>(current);
        if (!round) {
            round = std::make_shared<RoundProgressView>();
            replaceIndicator(round);
        }
        // A pie never turns back from a ring.
        if (mode() == kModeAnnularDeterminate) round->setAnnular(true);
        break;
    }
    default: break;
    }
}

// --- Showing and hiding ----------------------------------------------------------

void ProgressHUD::show(bool animated) {
    // Kept in a field because the grace timer, the minimum-time timer and cleanUp act later and
    // have no argument of their own to go by.
    useAnimation_ = animated;
    if (graceTime() > 0) {
        auto timer = RunLoop::current().addTimer(seconds(graceTime()), false, [weak = weak_from_this()](Timer&) {
            if (auto view = std::static_pointer_cast<ProgressHUD>(weak.lock())) view->handleGraceTimer();
        });
        write(graceTimer_, timer);
        return;
    }
    setNeedsDisplay();
    appear(useAnimation_);
}

void ProgressHUD::handleGraceTimer() {
    // With a grace time the overlay appears only if a task is still marked as running. For a grace
    // of 0.5 s and a task of 0.2 s, cleanUp has cleared the mark when the timer fires, and nothing
    // is shown.
    if (!taskInProgress()) return;
    setNeedsDisplay();
    appear(useAnimation_);
}

void ProgressHUD::hide(bool animated) {
    useAnimation_ = animated;
    const auto started = showStarted();
    if (minShowTime() > 0 && started) {
        // Time counts from appear, not from show, so a grace time is not included. With a minimum
        // of 1 s and a hide after 0.4 s, the timer waits the remaining 0.6 s.
        const double elapsed = toSeconds(Clock::current().now() - *started);
        if (elapsed < minShowTime()) {
            auto timer = RunLoop::current().addTimer(
                seconds(minShowTime() - elapsed), false, [weak = weak_from_this()](Timer&) {
                    if (auto view = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
                        // Goes straight to disappear, so the elapsed time is not measured again.
                        // The animation choice is read when the timer fires, so a later show or
                        // hide can still change it.
                        view->disappear(view->useAnimation_);
                    }
                });
            write(minShowTimer_, timer);
            return;
        }
    }
    disappear(useAnimation_);
}

void ProgressHUD::hideAfterDelay(bool animated, double delay) {
    RunLoop::current().performAfter(seconds(delay), [weak = weak_from_this(), animated] {
        // Goes through hide, so a minimum show time still holds after the delay.
        if (auto view = std::static_pointer_cast<ProgressHUD>(weak.lock())) view->hide(animated);
    });
}

void ProgressHUD::appear(bool animated) {
    setAlpha(0);
    const auto type = animationType();
    // The zoomed transform must be in place before the animation starts, as it is the state the
    // animation leaves from.
    if (animated && zooms(type)) setTransform(zoomed(rotationTransform_, type, true));
    write(showStarted_, std::optional<TimePoint>(Clock::current().now()));
    if (!animated) {
        setAlpha(1);
        return;
    }
    animateWithDuration(kAnimationDuration, [this, type] {
        setAlpha(1);
        // Ends on the stored rotation rather than on identity, which would turn the overlay back
        // upright in a rotated window.
        if (zooms(type)) setTransform(rotationTransform_);
    });
}

void ProgressHUD::disappear(bool animated) {
    // Must be read before the next line clears it. An overlay that never appeared, for example
    // because its grace time was still running, skips the animation but still reaches done, so its
    // delegate and completion are told.
    const bool wasShown = showStarted().has_value();
    write(showStarted_, std::optional<TimePoint>());
    if (!animated || !wasShown) {
        setAlpha(0);
        done();
        return;
    }
    const auto type = animationType();
    animateWithDuration(
        kAnimationDuration,
        [this, type] {
            if (zooms(type)) setTransform(zoomed(rotationTransform_, type, false));
            setAlpha(kFadedAlpha);
        },
        [weak = weak_from_this()](bool) {
            // Shown again while it faded: the new showing stays.
            auto view = std::static_pointer_cast<ProgressHUD>(weak.lock());
            if (view && !view->showStarted()) view->done();
        });
}

// The delegate hears first, then the completion runs, and removal comes last. The removal flag is
// read after both, so either of them can still change it.
void ProgressHUD::done() {
    isFinished_ = true;
    setAlpha(0);
    if (auto listener = delegate().lock()) listener->hudWasHidden(*this);
    if (auto completion = completionBlock()) {
        // Cleared before the call, so a block runs once even if the overlay is hidden again, and
        // the block may set a new completion without losing it.
        setCompletionBlock({});
        completion();
    }
    if (removeFromSuperViewOnHide()) removeFromSuperview();
}

// --- Tasks -------------------------------------------------------------------------

void ProgressHUD::showWhileExecuting(Block task, bool animated) {
    setTaskInProgress(true);
    // The task may end before show is reached, but its clean-up waits in the main run loop until
    // this call has returned. The task must not throw, as an exception that leaves a thread ends
    // the program. If the overlay goes first, the task still runs to its end.
    std::thread([task = std::move(task), weak = weak_from_this()] {
        task();
        RunLoop::main().post([weak] {
            if (auto view = std::static_pointer_cast<ProgressHUD>(weak.lock())) view->cleanUp();
        });
    }).detach();
    show(animated);
}

void ProgressHUD::showAnimatedWhileExecutingBlock(bool animated, Block task, Block completion,
                                                  DispatchQueueRef queue) {
    setTaskInProgress(true);
    // Replaces any completion set earlier, and an empty one clears it. It is run by done, after
    // the overlay has hidden, not when the task ends.
    setCompletionBlock(std::move(completion));
    if (!queue) queue = DispatchQueue::global();
    queue->async([task = std::move(task), weak = weak_from_this()] {
        task();
        RunLoop::main().post([weak] {
            if (auto view = std::static_pointer_cast<ProgressHUD>(weak.lock())) view->cleanUp();
        });
    });
    show(animated);
}

void ProgressHUD::cleanUp() {
    // Cleared before hiding, so a grace timer still waiting finds no task and leaves the overlay
    // hidden.
    setTaskInProgress(false);
    // The indicator view stays in the tree until the overlay goes.
    write(indicator_, std::shared_ptr<UIView>());
    hide(useAnimation_);
}

// --- Class operations ----------------------------------------------------------------

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated) {
    auto hud = initWithView(view);
    if (view) view->addSubview(hud);
    hud->show(animated);
    return hud;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<UIView>& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // Must come before hide, because a hide without animation can reach done, which reads the
    // flag, before it returns.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

unsigned ProgressHUD::hideAllHUDsForView(const std::shared_ptr<UIView>& view, bool animated) {
    // Works on a separate list, since hiding without animation can take an overlay out of the
    // view's subviews during the loop.
    const auto huds = allHUDsForView(view);
    for (const auto& hud : huds) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return static_cast<unsigned>(huds.size());
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<UIView>& view) {
    const auto huds = allHUDsForView(view);
    return huds.empty() ? nullptr : huds.back();
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<UIView>& view) {
    std::vector<std::shared_ptr<ProgressHUD>> huds;
    if (!view) return huds;
    for (const auto& subview : view->subviews()) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(subview)) huds.push_back(hud);
    }
    return huds;
}

// --- Layout and drawing ------------------------------------------------------------------

void ProgressHUD::layoutSubviews() {
    if (auto parent = superview()) setFrame(parent->bounds());
    const CGFloat width = bounds().size.width;
    const CGFloat height = bounds().size.height;
    const CGFloat m = margin();
    // Leaves one margin outside and one inside the box on both sides: a width of 320 with a margin
    // of 20 gives 240.
    const CGFloat widest = width - 4 * m;
    const CGFloat dx = xOffset();

    const auto shownIndicator = indicator();
    CGSize indicatorSize = shownIndicator ? shownIndicator->bounds().size : CGSize{};
    indicatorSize.width = std::min(indicatorSize.width, widest);
    CGSize total = indicatorSize;

    const std::string text = labelText();
    CGSize labelSize = text.empty() ? CGSize{} : UIStringDrawing::sizeWithFont(text, labelFont());
    labelSize.width = std::min(labelSize.width, widest);
    total.width = std::max(total.width, labelSize.width);
    total.height += labelSize.height;
    // Padding goes only between two parts that are both there, so a lone label or indicator stays
    // centred.
    const bool labelAndIndicator = labelSize.height > 0 && indicatorSize.height > 0;
    if (labelAndIndicator) total.height += kPadding;

    const std::string details = detailsLabelText();
    // The height left for the details. With a height of 480, a margin of 20, an indicator of 37
    // and a label of 20, the total so far is 61, which leaves 480 - 61 - 4 - 80 = 335.
    const CGFloat remaining = height - total.height - kPadding - 4 * m;
    const CGSize detailsSize = details.empty() ? CGSize{}
                                               : UIStringDrawing::sizeWithFont(details, detailsLabelFont(),
                                                                               {widest, remaining},
                                                                               detailsLabel_->lineBreakMode());
    total.width = std::max(total.width, detailsSize.width);
    total.height += detailsSize.height;
    const bool detailsBelowSomething =
        detailsSize.height > 0 && (indicatorSize.height > 0 || labelSize.height > 0);
    if (detailsBelowSomething) total.height += kPadding;

    total.width += 2 * m;
    total.height += 2 * m;

    // The top of the box plus its inner margin. Without details the example above has a total of
    // 101, so y is 189.5 rounded to 190, plus 20, which is 210.
    CGFloat y = rounded((height - total.height) / 2) + m + yOffset();
    if (shownIndicator) {
        shownIndicator->setFrame({{rounded((width - indicatorSize.width) / 2) + dx, y}, indicatorSize});
    }
    y += indicatorSize.height;
    if (labelAndIndicator) y += kPadding;
    label_->setFrame({{rounded((width - labelSize.width) / 2) + dx, y}, labelSize});
    y += labelSize.height;
    if (detailsBelowSomething) y += kPadding;
    detailsLabel_->setFrame({{rounded((width - detailsSize.width) / 2) + dx, y}, detailsSize});

    if (isSquare()) {
        const CGFloat side = std::max(total.width, total.height);
        // Each side grows only if the square fits that way. In a view of 320 by 480, contents of
        // 100 by 300 keep their width, because 300 is more than 280. The contents are already
        // placed and stay centred, as the box grows evenly around the same centre.
        if (side <= width - 2 * m) total.width = side;
        if (side <= height - 2 * m) total.height = side;
    }
    // Applied after the square, so a minimum with unequal sides can make the box oblong again.
    const CGSize least = minSize();
    total.width = std::max(total.width, least.width);
    total.height = std::max(total.height, least.height);
    // Drawing takes the box from here, so a changed margin or minimum size shows only after
    // another layout.
    write(size_, total);
}

void ProgressHUD::drawRect(CGRect) {
    auto* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGFloat width = bounds().size.width;
    const CGFloat height = bounds().size.height;
    context->saveGState();
    if (dimBackground()) {
        const Gradient gradient({Color::white(0, 0), Color::white(0, kDimAlpha)}, {0, 1});
        const CGPoint centre{width / 2, height / 2};
        // Clear in the centre and darkest at a radius of the shorter side; the option carries the
        // dark on beyond it. In a view of 320 by 640 the corners lie about 358 from the centre,
        // outside the radius of 320, and would otherwise stay clear.
        context->drawRadialGradient(gradient, centre, 0, centre, std::min(width, height),
                                    kGradientDrawsAfterEndLocation);
    }
    const auto fill = color();
    // A set colour replaces the black fill entirely, and the opacity property then has no effect.
    context->setFillColor(fill ? fill->CGColor() : Color::white(0, opacity()));
    const CGSize box = size();
    // Uses the same centring and offsets as layoutSubviews; the two must change together or the
    // contents leave the box.
    addRoundedBox(*context, {{rounded((width - box.width) / 2) + xOffset(), rounded((height - box.height) / 2) + yOffset()},
                             box});
    context->fillPath();
    context->restoreGState();
}

// --- Orientation ------------------------------------------------------------------------------

void ProgressHUD::deviceOrientationDidChange() {
    auto parent = superview();
    if (!parent) return;
    // Directly in a window the overlay turns itself to match the status bar; in another view it
    // only takes over the new bounds.
    if (std::dynamic_pointer_cast<UIWindow>(parent)) {
        setTransformForCurrentOrientation(true);
        return;
    }
    setBounds(parent->bounds());
    setNeedsDisplay();
}

void ProgressHUD::setTransformForCurrentOrientation(bool animated) {
    if (auto parent = superview()) {
        setBounds(parent->bounds());
        setNeedsDisplay();
    }
    double angle = 0;
    switch (UIApplication::sharedApplication().statusBarOrientation()) {
    case UIInterfaceOrientation::LandscapeLeft: angle = -std::numbers::pi / 2; break;
    case UIInterfaceOrientation::LandscapeRight: angle = std::numbers::pi / 2; break;
    case UIInterfaceOrientation::PortraitUpsideDown: angle = std::numbers::pi; break;
    default: break;
    }
    const auto orientation = UIApplication::sharedApplication().statusBarOrientation();
    if (orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight) {
        const CGRect current = bounds();
        // A quarter turn swaps the sides on screen, so they are swapped beforehand: bounds of 320
        // by 480 become 480 by 320, which cover 320 by 480 again once turned.
        setBounds({{0, 0}, {current.size.height, current.size.width}});
    }
    // Stored as well as applied, because appear and disappear build their zoom on it.
    rotationTransform_ = CGAffineTransform::makeRotation(angle);
    if (!animated) {
        setTransform(rotationTransform_);
        return;
    }
    beginAnimations("");
    setTransform(rotationTransform_);
    commitAnimations();
}

}  // namespace velora::app

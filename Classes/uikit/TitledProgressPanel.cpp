/*
 * Draws a rounded progress bar with an icon, texts and a percentage, and dims it while it is
 * pressed. presentValue_ is what gets drawn, whereas currentValue_ holds the last value handed to
 * setCurrentValue, as a percentage. Setters store their data and request a redraw directly or as
 * the flags in style_ allow. drawRect corrects presentValue_ and derives the percentage text
 * before painting, so its order matters. The press handler and the step timer pass control on to
 * pressEnded and reloadData1.
 */
#include "Classes/uikit/TitledProgressPanel.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/gestures/UILongPressGestureRecognizer.h"
#include "platform/ui/UIStringDrawing.h"
#include "Classes/uikit/UIColorExtend.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGFloat kPanelInset = 2;
constexpr CGFloat kOutlineStart = 0.86;
constexpr CGFloat kFillStart = 0.8;
constexpr CGFloat kPanelTrackAlpha = 0.7;
constexpr CGFloat kShadingAlpha = 0.7;
// Compared with presentValue_ itself, not with the computed percentage. From here on the whole
// rounded bar is painted, since the partial shape has a square right end.
constexpr float kFullFrom = 99;
constexpr float kSmallestShown = 1;
// The icon ends at x 60, so the title and message, which start at 65, stay clear of it.
constexpr CGRect kIconRect{{10, 12}, {50, 40}};

// A minimum size equal to the size means the text cannot shrink to fit its width and is cut off at
// the tail instead.
struct TextPlace {
    CGPoint point;
    CGFloat width;
    CGFloat size;
    CGFloat minimumSize;
};
constexpr TextPlace kMusicName{{30, 4}, 100, 12, 12};
constexpr TextPlace kTitle{{65, 8}, 200, 21, 21};
constexpr TextPlace kMessage{{65, 38}, 130, 12, 12};
constexpr TextPlace kScale{{250, 25}, 50, 11, 11};
constexpr CGFloat kDateWidth = 100;

void drawText(const std::string& text, const TextPlace& place, const UIColor& color) {
    auto* context = UIGraphicsGetCurrentContext();
    if (text.empty() || !context) return;
    // The text is painted in the context's current fill colour, so the colour must be set before
    // each string.
    context->setFillColor(color.CGColor());
    UIStringDrawing::drawAtPoint(text, place.point, place.width, UIFont::systemFontOfSize(place.size),
                                 place.minimumSize, nullptr, UILineBreakMode::TailTruncation,
                                 UIBaselineAdjustment::AlignBaselines);
}

}  // namespace

TitledProgressPanel::TitledProgressPanel(CGRect frame, Style style) : UIView(frame), style_(std::move(style)) {
    setBackgroundColor(UIColor::clearColor());
}

TitledProgressPanel::Style TitledProgressPanel::usedSpaceStyle() {
    constexpr CGFloat kDateSize = 9;
    constexpr CGPoint kDatePoint{190, 40};
    return {UIColor::grayColor(), kMessage.minimumSize, kDateSize, kDatePoint, true, false, false};
}

// --- Configuration --------------------------------------------------------------

void TitledProgressPanel::configurationChanged() {
    // With the flag off the new setting is stored all the same and appears at the next redraw,
    // whatever causes it.
    if (style_.redrawsOnConfiguration) setNeedsDisplay();
}

void TitledProgressPanel::textsChanged() {
    if (style_.redrawsOnTexts) setNeedsDisplay();
}

void TitledProgressPanel::setMinValue(float value) {
    minValue_ = value;
    configurationChanged();
}

void TitledProgressPanel::setMaxValue(float value) {
    maxValue_ = value;
    configurationChanged();
}

void TitledProgressPanel::setRadius(float radius) {
    radius_ = radius;
    configurationChanged();
}

void TitledProgressPanel::setNewRect(CGRect rect) {
    setFrame(rect);
    configurationChanged();
}

void TitledProgressPanel::setLineColor(UIColor color) {
    lineColor_ = std::move(color);
    configurationChanged();
}

void TitledProgressPanel::setProgressRemainingColor(UIColor color) {
    progressRemainingColor_ = std::move(color);
    configurationChanged();
}

void TitledProgressPanel::setProgressColor(UIColor color) {
    progressColor_ = std::move(color);
    configurationChanged();
}

void TitledProgressPanel::setPresentValue(float value) {
    // An unchanged value costs no redraw. The comparison is with the stored value, which drawing
    // may have clamped since it was set.
    if (value == presentValue_) return;
    presentValue_ = value;
    setNeedsDisplay();
}

void TitledProgressPanel::setCurrentValue(float fraction) {
    // Once isFinsh() answers true the fraction is ignored and the value stays at 100. Otherwise a
    // fraction becomes a percentage, so 0.4 is stored as 40.
    if (isFinsh()) {
        currentValue_ = 100;
    } else {
        currentValue_ = fraction * 100;
        // A zero fraction also empties the drawn bar at once; other fractions leave presentValue_
        // alone here.
        if (fraction == 0) presentValue_ = 0;
    }
    if (style_.redrawsOnCurrentValue) setNeedsDisplay();
    // Called last, so that targetChanged sees the new currentValue_.
    targetChanged();
}

void TitledProgressPanel::setTitle(std::string title, std::string message) {
    titleStr_ = std::move(title);
    messageStr_ = std::move(message);
    textsChanged();
}

// Requests no redraw, unlike the other text setters, so the name appears the next time the panel
// is drawn.
void TitledProgressPanel::setMyMusicTitle(std::string title) { musicName_ = std::move(title); }

void TitledProgressPanel::setbackUpData(std::string date) {
    time1_ = std::move(date);
    textsChanged();
}

void TitledProgressPanel::setIconImg(UIImageRef icon) {
    iconImage_ = std::move(icon);
    textsChanged();
}

// --- Press and timer ------------------------------------------------------------------

void TitledProgressPanel::setClickType(bool clickable) {
    // False does not remove a recognizer added earlier, and each true adds another, so enable this
    // once per panel.
    if (!clickable) return;
    auto press = std::make_shared<UILongPressGestureRecognizer>(
        weak_from_this(), [this](UIGestureRecognizer& recognizer) { longPressGetImage(recognizer); });
    press->setMinimumPressDuration(kMinimumPressSeconds);
    addGestureRecognizer(press);
}

void TitledProgressPanel::longPressGetImage(UIGestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case UIGestureRecognizerState::Began:
        click_ = true;
        setNeedsDisplay();
        break;
    case UIGestureRecognizerState::Ended:
        click_ = false;
        setNeedsDisplay();
        // Reset before pressEnded, which therefore finds currentValue_ at zero.
        currentValue_ = 0;
        pressEnded();
        break;
    default: break;
    }
}

TimerRef TitledProgressPanel::startStepTimer() {
    // The repeating timer holds the panel only weakly, so it does not keep it alive; the first
    // tick after the panel is gone stops the timer. The caller can stop it sooner through the
    // returned reference.
    return RunLoop::main().addTimer(seconds(kStepSeconds), true, [weak = weak_from_this()](Timer& timer) {
        auto panel = std::static_pointer_cast<TitledProgressPanel>(weak.lock());
        if (!panel) {
            timer.invalidate();
            return;
        }
        panel->reloadData1();
    });
}

// --- Drawing -----------------------------------------------------------------------------

void TitledProgressPanel::addRoundedBar(GraphicsContext& context, CGFloat startY) const {
    // The path runs clockwise from startY on the left edge and is left open. Filling closes it,
    // but stroking does not, so the outline must start no higher than the end of the last corner.
    // With height 60 and radius 10 that corner ends at 48 and the outline starts at 51.6, leaving
    // no gap.
    const CGFloat w = bounds().size.width;
    const CGFloat h = bounds().size.height;
    const CGFloat r = radius_;
    context.beginPath();
    context.moveToPoint(kPanelInset, startY);
    context.addArcToPoint(kPanelInset, kPanelInset, r + kPanelInset, kPanelInset, r);
    context.addLineToPoint(w - r - kPanelInset, kPanelInset);
    context.addArcToPoint(w - kPanelInset, kPanelInset, w - kPanelInset, h / 2, r);
    context.addArcToPoint(w - kPanelInset, h - kPanelInset, w - r - kPanelInset, h - kPanelInset, r);
    context.addLineToPoint(r + kPanelInset, h - kPanelInset);
    context.addArcToPoint(kPanelInset, h - kPanelInset, kPanelInset, h / 2, r);
}

void TitledProgressPanel::addDonePart(GraphicsContext& context, CGFloat width, CGFloat height) const {
    const CGFloat r = radius_;
    // Maps the value to the bar's right end; maxValue_ must be greater than minValue_, or the
    // division fails. With width 300 and a range of 0 to 100, 50 gives 151 and 100 would give 298,
    // the right inset.
    const CGFloat x = (width - 6) * presentValue_ / (maxValue_ - minValue_) + 4;
    context.beginPath();
    context.moveToPoint(kPanelInset, kFillStart * height);
    context.addArcToPoint(kPanelInset, kPanelInset, r + kPanelInset, kPanelInset, r);
    context.addLineToPoint(x, kPanelInset);
    context.addLineToPoint(x, height - kPanelInset);
    context.addLineToPoint(r + kPanelInset, height - kPanelInset);
    context.addArcToPoint(kPanelInset, height - kPanelInset, kPanelInset, height / 2, r);
}

void TitledProgressPanel::clampPresentValue() {
    if (presentValue_ < minValue_) presentValue_ = minValue_;
    if (presentValue_ > maxValue_) presentValue_ = maxValue_;
    // A small non-zero value is raised to 1 so that started work is visible: 0.3 becomes 1, while
    // an exact 0 stays and draws no bar.
    if (presentValue_ < kSmallestShown && presentValue_ != 0) presentValue_ = kSmallestShown;
}

void TitledProgressPanel::drawRect(CGRect) {
    auto* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGFloat w = bounds().size.width;
    const CGFloat h = bounds().size.height;
    context->setStrokeColor(lineColor_.CGColor());
    context->setLineWidth(1);
    addRoundedBar(*context, kOutlineStart * h);
    context->strokePath();

    context->setFillColor(progressRemainingColor_.CGColor().withAlpha(kPanelTrackAlpha));
    addRoundedBar(*context, kFillStart * h);
    context->fillPath();

    // Must come before the percentage and the bar, so that both use the corrected value: 0.3 shows
    // as "1%" beside a thin bar. The cast drops fractions, so 45.9 out of 100 reads "45%".
    clampPresentValue();
    scale_ = format("%d%%", static_cast<int>(presentValue_ * 100 / (maxValue_ - minValue_)));

    context->setFillColor(progressColor_.CGColor());
    if (presentValue_ >= kFullFrom) {
        addRoundedBar(*context, kFillStart * h);
        context->fillPath();
    } else if (presentValue_ >= kSmallestShown) {
        addDonePart(*context, w, h);
        context->fillPath();
    }

    drawTexts();
    if (iconImage_) iconImage_->drawInRect(kIconRect);
    if (click_) {
        // Painted last, so the shade darkens the texts and the icon as well as the bar.
        context->setFillColor(Color::black().withAlpha(kShadingAlpha));
        addRoundedBar(*context, kFillStart * h);
        context->fillPath();
    }
}

void TitledProgressPanel::drawTexts() const {
    drawText(musicName_, kMusicName, UIColor::whiteColor());
    drawText(titleStr_, kTitle, UIColor::blackColor());
    drawText(messageStr_, {kMessage.point, kMessage.width, kMessage.size, style_.messageMinimumSize},
             style_.messageColor);
    // The date's size is also its minimum, so a long date is cut off rather than shrunk.
    drawText(time1_, {style_.datePoint, kDateWidth, style_.dateSize, style_.dateSize}, style_.messageColor);
    // scale_ is filled in by drawRect just before, so this method relies on being called after
    // that step.
    drawText(scale_, kScale, UIColorExtend::getColor(kScaleColor));
}

}  // namespace velora::app

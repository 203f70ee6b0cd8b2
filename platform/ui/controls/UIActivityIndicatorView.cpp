/*
 * Draws a spinner whose position is worked out from the clock rather than counted. Starting
 * records a time, and each drawing turns the time since then into a number of steps and from that
 * the brightest spoke. The drawing also sets a one-shot timer for the next step, whose only work
 * is to mark the view for display again. A late or skipped drawing therefore loses no steps.
 */
#include "platform/ui/controls/UIActivityIndicatorView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {
constexpr double kStepSeconds = 1.0 / UIActivityIndicatorView::kSpokes;

// The base views read one as whether it spins.
[[maybe_unused]] const bool kSpinnerReadAsText = [] {
    // Runs while the constant is initialized, so nothing has to call it; the returned value only
    // gives the constant something to hold.
    ViewText::addReaderOf<UIActivityIndicatorView>([](const UIActivityIndicatorView& spinner) {
        return std::string(spinner.isAnimating() ? "spinning" : "stopped");
    });
    return true;
}();

}  // namespace

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : style_(style) {
    setActivityIndicatorViewStyle(style);
    // Matches the starting fields: not animating, with hidesWhenStopped on.
    setHidden(true);
    setUserInteractionEnabled(false);
}

UIActivityIndicatorView::~UIActivityIndicatorView() {
    if (stepTimer_) stepTimer_->invalidate();
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    const CGFloat side = style == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    setBounds({{}, {side, side}});
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
    setHidden(false);
    // Checked after unhiding, so a second start shows a hidden spinner again but keeps its start
    // time and does not jump.
    if (animating_) return;
    animating_ = true;
    startedAt_ = Clock::current().now();
    setNeedsDisplay();
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (stepTimer_) stepTimer_->invalidate();
    stepTimer_.reset();
    setNeedsDisplay();
    if (hidesWhenStopped_) setHidden(true);
}

int UIActivityIndicatorView::stepsTaken() const {
    const double steps = toSeconds(Clock::current().now() - startedAt_) / kStepSeconds;
    // The small addition covers rounding: at exactly 7/12 s the division may give 6.9999999, which
    // floor would turn into step 6 again.
    return static_cast<int>(std::floor(steps + 1e-9));
}

int UIActivityIndicatorView::leadingSpoke() const { return animating_ ? stepsTaken() % kSpokes : 0; }

// Only a drawing asks for the next one: a spinner that is not drawn (hidden,
// off the screen, or where no window draws) keeps no timer.
void UIActivityIndicatorView::askForNextStep() {
    // One timer at a time, however often the view is drawn between two steps.
    if (!animating_ || stepTimer_) return;
    // Counted from the start, so delays do not add up: at 0.30 s, 3.6 steps floor to 3 and the
    // next falls at 4/12 s.
    const TimePoint next = startedAt_ + seconds((stepsTaken() + 1) * kStepSeconds);
    // Weak, so a waiting timer does not keep the spinner alive. The spinner must be owned by a
    // shared_ptr, or shared_from_this throws.
    std::weak_ptr<UIActivityIndicatorView> weak = std::static_pointer_cast<UIActivityIndicatorView>(shared_from_this());
    stepTimer_ = RunLoop::main().performAt(next, [weak] {
        if (auto self = weak.lock()) {
            self->stepTimer_.reset();
            self->setNeedsDisplay();
        }
    });
}

void UIActivityIndicatorView::drawRect(CGRect /*rect*/) {
    askForNextStep();
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    const CGFloat outer = std::min(bounds.size.width, bounds.size.height) / 2;
    const CGFloat inner = outer * 0.45;
    const Color color = style_ == UIActivityIndicatorViewStyle::Gray ? Color::white(0.4) : Color::white(1);
    const int lead = leadingSpoke();
    context->saveGState();
    context->translateCTM(CGRectGetMidX(bounds), CGRectGetMidY(bounds));
    context->setLineWidth(outer * 0.18);
    context->setLineCap(LineCap::Round);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Adding kSpokes keeps the remainder from going negative: with lead 2, spoke 11 is (2 - 11
        // + 12) % 12 = 3 behind. Opacity falls from 1 at the lead to 0.25 at 11 behind.
        const int behind = (lead - spoke + kSpokes) % kSpokes;
        const double angle = 2 * std::numbers::pi * spoke / kSpokes - std::numbers::pi / 2;
        context->setStrokeColor(color.withAlpha(1.0 - 0.75 * behind / (kSpokes - 1)));
        context->beginPath();
        context->moveToPoint(inner * std::cos(angle), inner * std::sin(angle));
        // The round cap adds half the line width, 0.09 of outer, so a spoke ends at 0.99 of outer,
        // just within the bounds.
        context->addLineToPoint(outer * 0.9 * std::cos(angle), outer * 0.9 * std::sin(angle));
        context->strokePath();
    }
    context->restoreGState();
}

}  // namespace velora::platform::ui

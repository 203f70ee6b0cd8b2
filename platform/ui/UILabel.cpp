/*
 * Draws a text in one font and colour, centred vertically, with an optional shadow. The setters
 * store their value and ask for a redraw; measuring and line breaking happen anew each time
 * drawText runs. drawRect calls drawText for the shadow, if there is one, and then for the text
 * itself.
 */
#include "platform/ui/UILabel.h"

#include <algorithm>

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UILabel::UILabel(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(UIColor::whiteColor());
}

void UILabel::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

void UILabel::setFont(UIFont font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void UILabel::setTextColor(UIColor color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(UITextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines) {
    numberOfLines_ = lines;
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(UILineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void UILabel::setShadowColor(std::optional<UIColor> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void UILabel::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

// No width limit is passed on, and the label's line count and break mode play no part in the
// result.
CGSize UILabel::sizeThatFits(CGSize /*size*/) const { return UIStringDrawing::sizeWithFont(text_, font_); }

namespace {
// How much of its colour a disabled label's text keeps.
constexpr CGFloat kDisabledAlpha = 0.44;
}  // namespace

UIColor UILabel::drawnTextColor() const {
    const UIColor color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    // The factor multiplies the colour's own alpha, so a text colour at 0.5 is drawn at 0.22 while
    // disabled.
    return enabled_ ? color : color.colorWithAlphaComponent(color.alpha() * kDisabledAlpha);
}

void UILabel::drawRect(CGRect /*rect*/) {
    if (text_.empty()) return;
    // The shadow goes first so that the text covers it where they overlap. Its colour is not
    // dimmed for a disabled label.
    if (shadowColor_) drawText(*shadowColor_, shadowOffset_);
    drawText(drawnTextColor(), {});
}

void UILabel::drawText(const UIColor& color, CGSize offset) const {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    const CGFloat left = bounds.origin.x + offset.width;
    context->setFillColor(color.CGColor());
    if (numberOfLines_ == 1) {
        const CGFloat natural = UIStringDrawing::sizeWithFont(text_, font_).width;
        const bool fits = natural <= bounds.size.width;
        // Text that is too wide starts at the left edge whatever the alignment. In a 100-point
        // label, 60-point text starts at 20 when centred and at 40 when right-aligned.
        CGFloat x = 0;
        if (fits && textAlignment_ == UITextAlignment::Center) x = (bounds.size.width - natural) / 2;
        if (fits && textAlignment_ == UITextAlignment::Right) x = bounds.size.width - natural;
        const CGFloat y = bounds.origin.y + offset.height + (bounds.size.height - font_.lineHeight()) / 2;
        UIStringDrawing::drawAtPoint(text_, {left + x, y}, fits ? natural : bounds.size.width, font_,
                                     adjustsFontSizeToFitWidth_ ? minimumFontSize_ : 0, nullptr, lineBreakMode_,
                                     baselineAdjustment_);
        return;
    }
    // A line count of zero leaves the label's height as the only limit. Three lines of 20 points
    // in a 50-point label are cut to 50 by the min below.
    const CGFloat most = numberOfLines_ > 0 ? numberOfLines_ * font_.lineHeight() : bounds.size.height;
    const CGSize size = UIStringDrawing::sizeWithFont(text_, font_, {bounds.size.width, std::min(most, bounds.size.height)},
                                                      lineBreakMode_);
    const CGFloat y = bounds.origin.y + offset.height + (bounds.size.height - size.height) / 2;
    UIStringDrawing::drawInRect(text_, {{left, y}, {bounds.size.width, size.height}}, font_, lineBreakMode_,
                                textAlignment_);
}

}  // namespace velora::platform::ui

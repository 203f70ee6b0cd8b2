#pragma once

#include <optional>
#include <string>

#include "platform/ui/TextStyles.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Text shown in a rectangle: font, colour, alignment, a number of lines
// (0: as many as needed), how long text is wrapped or cut, an optional
// shadow and font shrinking down to a minimum size. A label takes no touches
// unless enabled for them, and starts with a white background, as on the
// platform. Main thread only.
class UILabel : public UIView {
public:
    explicit UILabel(CGRect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    const std::optional<UIColor>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<UIColor> color) { highlightedTextColor_ = color; setNeedsDisplay(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; setNeedsDisplay(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; setNeedsDisplay(); }
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    UILineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(UILineBreakMode mode);
    UIBaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    void setBaselineAdjustment(UIBaselineAdjustment adjustment) { baselineAdjustment_ = adjustment; setNeedsDisplay(); }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; setNeedsDisplay(); }
    CGFloat minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(CGFloat size) { minimumFontSize_ = size; setNeedsDisplay(); }
    // No shadow unless a colour is set; the offset defaults to (0, -1).
    const std::optional<UIColor>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<UIColor> color);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);

    // The colour the text is drawn in now: the highlighted one while
    // highlighted (when set), faded while disabled.
    UIColor drawnTextColor() const;

    // One line of the text in the font (UIStringDrawing).
    CGSize sizeThatFits(CGSize size) const override;
    // The text centred vertically in the bounds: one line shortened by the
    // line break mode (after shrinking the font, when allowed), or wrapped
    // to the number of lines; its shadow first.
    void drawRect(CGRect rect) override;

private:
    std::string text_;
    UIFont font_ = UIFont::systemFontOfSize(UIFont::labelFontSize());
    UIColor textColor_ = UIColor::blackColor();
    std::optional<UIColor> highlightedTextColor_;
    std::optional<UIColor> shadowColor_;
    CGSize shadowOffset_{0, -1};
    CGFloat minimumFontSize_ = 0;
    int numberOfLines_ = 1;
    UITextAlignment textAlignment_ = UITextAlignment::Left;
    UILineBreakMode lineBreakMode_ = UILineBreakMode::TailTruncation;
    UIBaselineAdjustment baselineAdjustment_ = UIBaselineAdjustment::AlignBaselines;
    bool adjustsFontSizeToFitWidth_ = false;
    bool highlighted_ = false;
    bool enabled_ = true;

    void drawText(const UIColor& color, CGSize offset) const;
};

}  // namespace velora::platform::ui

#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyles.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The platform's measuring and drawing of a string in a font, measured with
// the pinned font (StringDrawing): sizes are whole points, an empty text
// measures 0 x 0. Drawing goes into the current context (UIGraphics) in its
// fill colour; without a context nothing is drawn and the size is still
// answered. Any thread.
class UIStringDrawing {
public:
    static CGSize sizeWithFont(const std::string& text, const UIFont& font);
    static CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrainedSize,
                               UILineBreakMode mode = UILineBreakMode::WordWrap);
    // Where the last line of the text broken at `width` starts, in bytes (0
    // for one line).
    static std::size_t lastLineStart(const std::string& text, const UIFont& font, CGFloat width,
                                     UILineBreakMode mode = UILineBreakMode::WordWrap);

    static CGSize drawAtPoint(const std::string& text, CGPoint point, const UIFont& font);
    // One line within `width`, shrinking towards minFontSize first.
    static CGSize drawAtPoint(const std::string& text, CGPoint point, CGFloat width, const UIFont& font,
                              CGFloat minFontSize, CGFloat* actualFontSize, UILineBreakMode mode,
                              UIBaselineAdjustment adjustment);
    static CGSize drawInRect(const std::string& text, CGRect rect, const UIFont& font,
                             UILineBreakMode mode = UILineBreakMode::WordWrap,
                             UITextAlignment alignment = UITextAlignment::Left);
};

}  // namespace velora::platform::ui

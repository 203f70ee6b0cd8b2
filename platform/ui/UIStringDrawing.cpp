/*
 * Forwards string measuring and drawing to StringDrawing, handing it the font that each UIFont
 * wraps. The measuring calls need no graphics state; the drawing calls look up the current context
 * each time and draw into it. When there is none they answer through the measuring calls instead,
 * so a caller that lays out by the returned size can run the same code outside a draw.
 */
#include "platform/ui/UIStringDrawing.h"

#include "platform/graphics/StringDrawing.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

CGSize UIStringDrawing::sizeWithFont(const std::string& text, const UIFont& font) {
    return StringDrawing::sizeWithFont(text, font.font());
}

CGSize UIStringDrawing::sizeWithFont(const std::string& text, const UIFont& font, CGSize constrainedSize,
                                     UILineBreakMode mode) {
    return StringDrawing::sizeWithFont(text, font.font(), constrainedSize, mode);
}

std::size_t UIStringDrawing::lastLineStart(const std::string& text, const UIFont& font, CGFloat width,
                                           UILineBreakMode mode) {
    return StringDrawing::lastLineStart(text, font.font(), width, mode);
}

CGSize UIStringDrawing::drawAtPoint(const std::string& text, CGPoint point, const UIFont& font) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return sizeWithFont(text, font);
    return StringDrawing::drawAtPoint(*context, text, point, font.font());
}

CGSize UIStringDrawing::drawAtPoint(const std::string& text, CGPoint point, CGFloat width, const UIFont& font,
                                    CGFloat minFontSize, CGFloat* actualFontSize, UILineBreakMode mode,
                                    UIBaselineAdjustment adjustment) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) {
        // Nothing is shrunk without a context, so the size reported is the font's own, whatever
        // minFontSize asks for. The pointer is optional.
        if (actualFontSize) *actualFontSize = font.pointSize();
        // The height of one line is the limit here, so a width of 100 and a line height of 20
        // measure within 100 x 20.
        return sizeWithFont(text, font, {width, font.lineHeight()}, mode);
    }
    return StringDrawing::drawAtPoint(*context, text, point, width, font.font(), minFontSize, actualFontSize, mode,
                                      adjustment);
}

CGSize UIStringDrawing::drawInRect(const std::string& text, CGRect rect, const UIFont& font, UILineBreakMode mode,
                                   UITextAlignment alignment) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    // Only the rectangle's size limits the measurement; its origin and the alignment play no part
    // in the answer.
    if (!context) return sizeWithFont(text, font, rect.size, mode);
    return StringDrawing::drawInRect(*context, text, rect, font.font(), mode, alignment);
}

}  // namespace velora::platform::ui

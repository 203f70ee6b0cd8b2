#pragma once

#include <cstddef>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextTypes.h"

namespace velora::platform::graphics {

// The platform's text measuring and drawing calls for UTF-8 text. Sizes are
// rounded up to whole points, as the platform reports them; an empty text
// measures 0 x 0. Text is drawn in the context's fill colour and alpha, the
// point or rectangle giving the top left of the first line. Thread-safe
// (calls are serialised by the fonts' lock); the context belongs to the
// calling thread.
class StringDrawing {
public:
    // One line, however long.
    static CGSize sizeWithFont(const std::string& text, const Font& font);
    // Lines broken at the constrained width in the given mode (word wrap for
    // the truncation and clip modes); the lines that fit in the constrained
    // height, at least one.
    // Where the last of those lines starts, in bytes of the text (0 for one
    // line, and for text that is not valid UTF-8).
    static std::size_t lastLineStart(const std::string& text, const Font& font, CGFloat width, LineBreakMode mode);
    static CGSize sizeWithFont(const std::string& text, const Font& font, CGSize constrainedSize,
                               LineBreakMode mode);

    static CGSize drawAtPoint(GraphicsContext& context, const std::string& text, CGPoint point, const Font& font);
    // One line within `width`: when the text is wider, the font shrinks
    // towards `minFontSize` first (reported in `actualFontSize`, placed by
    // `adjustment`), then the line is shortened by `mode`.
    static CGSize drawAtPoint(GraphicsContext& context, const std::string& text, CGPoint point, CGFloat width,
                              const Font& font, CGFloat minFontSize, CGFloat* actualFontSize, LineBreakMode mode,
                              BaselineAdjustment adjustment);
    // Lines broken at the rectangle's width, aligned in it, cut to its height
    // (a truncation mode ends the last line shown with an ellipsis).
    static CGSize drawInRect(GraphicsContext& context, const std::string& text, CGRect rect, const Font& font,
                             LineBreakMode mode, TextAlignment alignment);
};

}  // namespace velora::platform::graphics

#pragma once

#include <pango/pango.h>

#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextTypes.h"

namespace velora::platform::graphics {

// A text laid out in one font with Pango, in points. Made and used while
// holding PinnedFonts' lock, with a context from there. Invalid UTF-8 is
// replaced, never passed on.
class TextLayout {
public:
    TextLayout(PangoContext* context, const std::string& text, const Font& font);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lines break at `width`: between characters for character wrap, else
    // between words, falling back to characters for a word wider than a line.
    void wrapAt(CGFloat width, LineBreakMode mode);
    // One line: the truncation modes shorten it to `width` with an ellipsis,
    // the others leave what is too long to clipping.
    void singleLine(CGFloat width, LineBreakMode mode);
    // Shows only the lines that fit in `height` (at least one); with a
    // truncation mode the last of them ends in an ellipsis when text is left.
    void limitHeight(CGFloat height, LineBreakMode mode);
    void setAlignment(TextAlignment alignment);

    // The widest line and the height of all lines, unrounded.
    CGSize size() const;
    // As size(), counting only the lines that fit in `height`, at least one.
    CGSize sizeWithin(CGFloat height) const;
    // From the top of the first line to its baseline.
    CGFloat baseline() const;
    PangoLayout* layout() const { return layout_; }

private:
    PangoLayout* layout_;
};

}  // namespace velora::platform::graphics

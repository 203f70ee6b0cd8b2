/*
 * Wraps one PangoLayout, converting between points and Pango's integer units on the way in and
 * out. The constructor fixes font and text, the setters then choose wrapping, ellipsis, height and
 * alignment, and the measuring calls report the result. Pango lays out again when asked after a
 * change, so settings belong before measuring.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>

namespace velora::platform::graphics {
namespace {

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
           mode == LineBreakMode::MiddleTruncation;
}

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::HeadTruncation: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TailTruncation: return PANGO_ELLIPSIZE_END;
        case LineBreakMode::MiddleTruncation: return PANGO_ELLIPSIZE_MIDDLE;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

// Pango counts 1024 units to a point, so 100.5 becomes 102912. The fraction of a unit is dropped,
// which never widens a limit.
int units(CGFloat points) { return static_cast<int>(points * PANGO_SCALE); }

}  // namespace

TextLayout::TextLayout(PangoContext* context, const std::string& text, const Font& font)
    : layout_(pango_layout_new(context)) {
    pango_layout_set_font_description(layout_, font.description().get());
    // A replaced byte becomes a three-byte character, so byte offsets in the layout may differ
    // from those in `text`. Pango keeps its own copy, and this one can be freed at once.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout_, valid, -1);
    g_free(valid);
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

void TextLayout::wrapAt(CGFloat width, LineBreakMode mode) {
    // Pango takes -1 for no width limit, so a negative width is raised to zero instead of turning
    // wrapping off.
    pango_layout_set_width(layout_, units(std::max(0.0, width)));
    pango_layout_set_wrap(layout_, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
}

void TextLayout::singleLine(CGFloat width, LineBreakMode mode) {
    // Line separators inside the text no longer start a new line.
    pango_layout_set_single_paragraph_mode(layout_, TRUE);
    if (truncates(mode)) {
        // Set for the truncation modes only: a width without an ellipsis would make Pango wrap the
        // line.
        pango_layout_set_width(layout_, units(std::max(0.0, width)));
        pango_layout_set_ellipsize(layout_, ellipsizeFor(mode));
    }
}

void TextLayout::limitHeight(CGFloat height, LineBreakMode mode) {
    if (!truncates(mode)) return;
    // Pango reads a negative height as a number of lines, hence the floor at zero, which shows one
    // line. The ellipsis also needs a width, so wrapAt() has to be called as well.
    pango_layout_set_height(layout_, units(std::max(0.0, height)));
    pango_layout_set_ellipsize(layout_, ellipsizeFor(mode));
}

void TextLayout::setAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center: pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER); break;
        case TextAlignment::Right: pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT); break;
        default: pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT); break;
    }
}

// The logical extents include the font's line height and spaces, unlike the ink, so lines of equal
// font measure alike whatever their letters.
CGSize TextLayout::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return {pango_units_to_double(logical.width), pango_units_to_double(logical.height)};
}

CGSize TextLayout::sizeWithin(CGFloat height) const {
    CGSize result;
    PangoLayoutIter* line = pango_layout_get_iter(layout_);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(line, nullptr, &logical);
        const CGFloat bottom = pango_units_to_double(logical.y + logical.height);
        // With 20-point lines and a height of 50 the bottoms are 20, 40 and 60, so the third line
        // stops the loop at a height of 40. The second condition lets the first line count even in
        // a height of 10.
        if (bottom > height && result.height > 0) break;
        result.width = std::max(result.width, pango_units_to_double(logical.width));
        result.height = bottom;
    } while (pango_layout_iter_next_line(line));
    pango_layout_iter_free(line);
    return result;
}

CGFloat TextLayout::baseline() const { return pango_units_to_double(pango_layout_get_baseline(layout_)); }

}  // namespace velora::platform::graphics

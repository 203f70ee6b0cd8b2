/*
 * Measures and draws strings by building short-lived TextLayout objects and, for drawing, painting
 * them through show(). Each public call returns early for empty text, then takes the fonts' lock,
 * creates a Pango context and lays the text out. The lock is declared before the context and the
 * layouts so that it is released after they are destroyed. Layout works in unrounded sizes, and
 * only the returned size is rounded up.
 */
#include "platform/graphics/StringDrawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/PinnedFonts.h"
#include "platform/graphics/TextLayout.h"

namespace velora::platform::graphics {
namespace {

// How much a shrinking font gives up per try once the proportional guess
// was still too wide.
constexpr CGFloat kShrinkStep = 0.5;

// 41.2 x 18 becomes 42 x 18, so a caller that reserves the returned size has room for the whole
// text.
CGSize roundedUp(CGSize size) { return {std::ceil(size.width), std::ceil(size.height)}; }

// Draws the layout with its top left at `origin`, cut to `clip`, both in the context's
// coordinates.
void show(GraphicsContext& context, const TextLayout& text, CGPoint origin, const CGRect& clip) {
    context.paintWithFillColor([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
        cairo_clip(cr);
        cairo_move_to(cr, origin.x, origin.y);
        // The layout was made apart from this cairo context, so it has to take over the current
        // transformation and font options before it is shown.
        pango_cairo_update_layout(cr, text.layout());
        pango_cairo_show_layout(cr, text.layout());
        // The move above leaves a current point, and cairo's save and restore do not cover the
        // path.
        cairo_new_path(cr);
        cairo_restore(cr);
    });
}

// The largest size from the font's down to `minimum` at which the text fits
// in `width` on one line.
CGFloat fittingSize(PangoContext* context, const std::string& text, const Font& font, CGFloat width,
                    CGFloat minimum) {
    const CGFloat natural = TextLayout(context, text, font).size().width;
    // A minimum of zero or less, or one not below the font's own size, turns shrinking off.
    if (natural <= width || minimum <= 0 || minimum >= font.pointSize()) return font.pointSize();
    // Width grows roughly in proportion to size, so the guess comes close: 20 points measuring 150
    // in a width of 100 gives 13.33. If that is still too wide, 12.83 and 12.33 follow, down to
    // the minimum, which is returned even when the text does not fit. The division is sound
    // because `natural` exceeds `width` here.
    CGFloat size = std::max(minimum, font.pointSize() * width / natural);
    while (size > minimum && TextLayout(context, text, font.withSize(size)).size().width > width) {
        size = std::max(minimum, size - kShrinkStep);
    }
    return size;
}

}  // namespace

CGSize StringDrawing::sizeWithFont(const std::string& text, const Font& font) {
    if (text.empty()) return {};
    PinnedFonts& fonts = PinnedFonts::shared();
    auto lock = fonts.lock();
    auto context = fonts.createContext();
    return roundedUp(TextLayout(context.get(), text, font).size());
}

CGSize StringDrawing::sizeWithFont(const std::string& text, const Font& font, CGSize constrainedSize,
                                   LineBreakMode mode) {
    if (text.empty()) return {};
    PinnedFonts& fonts = PinnedFonts::shared();
    auto lock = fonts.lock();
    auto context = fonts.createContext();
    TextLayout layout(context.get(), text, font);
    // The mode only picks where lines break; no ellipsis is set, so a truncation mode measures
    // like word wrap.
    layout.wrapAt(constrainedSize.width, mode);
    return roundedUp(layout.sizeWithin(constrainedSize.height));
}

std::size_t StringDrawing::lastLineStart(const std::string& text, const Font& font, CGFloat width,
                                         LineBreakMode mode) {
    // Else the laid-out text, with its replacements, is not the one counted in.
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return 0;
    PinnedFonts& fonts = PinnedFonts::shared();
    auto lock = fonts.lock();
    auto context = fonts.createContext();
    TextLayout layout(context.get(), text, font);
    layout.wrapAt(width, mode);
    const int lines = pango_layout_get_line_count(layout.layout());
    if (lines < 2) return 0;
    // Pango counts the start in bytes of its own text, which equals the caller's offset only for
    // text that passed the check above.
    return static_cast<std::size_t>(pango_layout_get_line_readonly(layout.layout(), lines - 1)->start_index);
}

CGSize StringDrawing::drawAtPoint(GraphicsContext& context, const std::string& text, CGPoint point,
                                  const Font& font) {
    if (text.empty()) return {};
    PinnedFonts& fonts = PinnedFonts::shared();
    auto lock = fonts.lock();
    auto pango = fonts.createContext();
    TextLayout layout(pango.get(), text, font);
    // Clip mode never uses the width, so the 0 does not limit the line.
    layout.singleLine(0, LineBreakMode::Clip);
    const CGSize size = layout.size();
    // The clip is the unrounded logical size, so ink that overhangs it, as a slanted last letter
    // may, is cut.
    show(context, layout, point, {point, size});
    return roundedUp(size);
}

CGSize StringDrawing::drawAtPoint(GraphicsContext& context, const std::string& text, CGPoint point, CGFloat width,
                                  const Font& font, CGFloat minFontSize, CGFloat* actualFontSize,
                                  LineBreakMode mode, BaselineAdjustment adjustment) {
    // Set before the early return, so the caller gets a size even when nothing is drawn.
    if (actualFontSize) *actualFontSize = font.pointSize();
    if (text.empty() || width <= 0) return {};
    PinnedFonts& fonts = PinnedFonts::shared();
    auto lock = fonts.lock();
    auto pango = fonts.createContext();
    const Font actual = font.withSize(fittingSize(pango.get(), text, font, width, minFontSize));
    if (actualFontSize) *actualFontSize = actual.pointSize();

    // Laid out at the size asked for only to place the smaller line. With baselines at 18 and 12
    // the line moves down 6 to keep the baseline; with heights of 24 and 16 centring moves it down
    // 4. With None it stays at the top.
    TextLayout asked(pango.get(), text, font);
    asked.singleLine(0, LineBreakMode::Clip);
    TextLayout layout(pango.get(), text, actual);
    layout.singleLine(width, mode);
    const CGSize size = layout.size();
    CGPoint origin = point;
    if (adjustment == BaselineAdjustment::AlignBaselines) origin.y += asked.baseline() - layout.baseline();
    if (adjustment == BaselineAdjustment::AlignCenters) origin.y += (asked.size().height - size.height) / 2;
    show(context, layout, origin, {origin, {width, size.height}});
    // In the modes without an ellipsis the line can be wider than `width`; the clip cut it, so the
    // result reports no more than that.
    return roundedUp({std::min(size.width, width), size.height});
}

CGSize StringDrawing::drawInRect(GraphicsContext& context, const std::string& text, CGRect rect, const Font& font,
                                 LineBreakMode mode, TextAlignment alignment) {
    if (text.empty()) return {};
    PinnedFonts& fonts = PinnedFonts::shared();
    auto lock = fonts.lock();
    auto pango = fonts.createContext();
    TextLayout layout(pango.get(), text, font);
    // The width set here is also what alignment and the ellipsis work against, so it is needed
    // even for text that would fit on one line.
    layout.wrapAt(rect.size.width, mode);
    layout.setAlignment(alignment);
    layout.limitHeight(rect.size.height, mode);
    const CGSize size = layout.sizeWithin(rect.size.height);
    // The clip spans the whole rectangle's width because centred and right-aligned lines do not
    // start at its left. Its height hides lines that did not fit: with 20-point lines in a height
    // of 50 two are counted, and the third, from 40 to 60, is cut off.
    show(context, layout, rect.origin, {rect.origin, {rect.size.width, size.height}});
    return roundedUp(size);
}

}  // namespace velora::platform::graphics

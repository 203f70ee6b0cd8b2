/*
 * Draws table rows and their accessory glyphs from paths in the caller's context. Both kinds of
 * row paint the fill first and the selection gradient over it, and fillSelection clips that
 * gradient to whatever path the row has just built. A grouped row paints its whole shape in the
 * edge colour and then a smaller shape on top, so its border is what stays uncovered. The chevrons
 * and the checkmark share one stroking helper, and the round button takes its circles and gradient
 * from ControlAppearance.
 */
#include "platform/ui/CellAppearance.h"

#include <algorithm>
#include <numbers>

#include "platform/ui/ControlAppearance.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kBoxRadius = 8;
constexpr CGFloat kGlyphLineWidth = 3;

// The outline of a row's part of a rounded box: only the box's outer
// corners are round.
void addBoxPartPath(GraphicsContext& context, CGRect rect, CellAppearance::BoxPart part) {
    using BoxPart = CellAppearance::BoxPart;
    const bool roundTop = part == BoxPart::Single || part == BoxPart::Top;
    const bool roundBottom = part == BoxPart::Single || part == BoxPart::Bottom;
    const CGFloat left = rect.origin.x, top = rect.origin.y;
    const CGFloat right = CGRectGetMaxX(rect), bottom = CGRectGetMaxY(rect);
    // Half the height is the limit, so that the arcs of a Single row's top and bottom corners
    // cannot overlap: a row 10 points tall gets a radius of 5, one 44 tall the full 8.
    const CGFloat radius = std::min(kBoxRadius, rect.size.height / 2);
    context.beginPath();
    // Starting halfway up the left edge gives the first arc a straight line into its corner. From
    // the corner itself it would have no direction to round from.
    context.moveToPoint(left, CGRectGetMidY(rect));
    if (roundTop) {
        // Each arc names the corner it rounds and the next corner it heads for; the straight edge
        // leading to the arc is added with it.
        context.addArcToPoint(left, top, right, top, radius);
        context.addArcToPoint(right, top, right, bottom, radius);
    } else {
        context.addLineToPoint(left, top);
        context.addLineToPoint(right, top);
    }
    if (roundBottom) {
        context.addArcToPoint(right, bottom, left, bottom, radius);
        context.addArcToPoint(left, bottom, left, top, radius);
    } else {
        context.addLineToPoint(right, bottom);
        context.addLineToPoint(left, bottom);
    }
    context.closePath();
}

void strokeGlyph(GraphicsContext& context, const Color& color, std::initializer_list<CGPoint> points) {
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(kGlyphLineWidth);
    // Square caps carry the stroke half its width, 1.5 points, beyond the end points, so a glyph
    // comes out a little larger than its coordinates.
    context.setLineCap(LineCap::Square);
    context.setLineJoin(LineJoin::Miter);
    context.beginPath();
    bool first = true;
    for (const CGPoint& point : points) {
        if (first) {
            context.moveToPoint(point.x, point.y);
        } else {
            context.addLineToPoint(point.x, point.y);
        }
        first = false;
    }
    context.strokePath();
    context.restoreGState();
}

void addChevron(GraphicsContext& context, CGPoint center, CGFloat half, const Color& color) {
    // The chevron is twice as tall as it is wide and points right: a half of 4.5 spans 4.5 by 9
    // points before the line's width.
    const CGFloat left = center.x - half / 2, right = center.x + half / 2;
    strokeGlyph(context, color, {{left, center.y - half}, {right, center.y}, {left, center.y + half}});
}

}  // namespace

void CellAppearance::fillSelection(GraphicsContext& context, CGRect rect, bool gray) {
    context.saveGState();
    // Needs a current path, built by the caller just before. The clip must end with the restore
    // below, or later drawing would stay confined to the row.
    context.clip();
    const Gradient gradient = gray ? Gradient({Color::white(0.86), Color::white(0.7)})
                                   : Gradient({Color::rgb(0.02, 0.55, 0.96), Color::rgb(0.0, 0.37, 0.9)});
    context.drawLinearGradient(gradient, rect.origin, {rect.origin.x, CGRectGetMaxY(rect)}, 0);
    context.restoreGState();
}

void CellAppearance::drawPlainRow(GraphicsContext& context, CGRect rect, const Color& fill, bool selected, bool gray,
                                  const std::optional<Color>& separator) {
    // The separator takes the last point of the row's height: a row 44 tall has 43 for its
    // selection and the line at 43. The maximum keeps a row shorter than the line from getting a
    // negative height.
    const CGFloat line = separator ? 1 : 0;
    const CGRect row{rect.origin, {rect.size.width, std::max<CGFloat>(0, rect.size.height - line)}};
    context.saveGState();
    context.setFillColor(fill);
    // The fill covers the separator's strip too, so a translucent separator blends with the row's
    // colour.
    context.fillRect(rect);
    if (selected) {
        context.beginPath();
        context.addRect(row);
        fillSelection(context, row, gray);
    }
    if (separator) {
        context.setFillColor(*separator);
        context.fillRect({{rect.origin.x, CGRectGetMaxY(row)}, {rect.size.width, line}});
    }
    context.restoreGState();
}

void CellAppearance::drawGroupedRow(GraphicsContext& context, CGRect box, BoxPart part, const Color& fill,
                                    bool selected, bool gray, const std::optional<Color>& separator) {
    // Without a separator the box still gets its border in the default grey; only the gap to the
    // row below depends on whether one was given.
    const Color edge = separator.value_or(groupedSeparatorColor().CGColor());
    context.saveGState();
    // A faint white line under the bottom of the box lifts it off the background.
    if (part == BoxPart::Single || part == BoxPart::Bottom) {
        // The same shape one point lower; the box painted next covers it except along the bottom.
        addBoxPartPath(context, {{box.origin.x, box.origin.y + 1}, box.size}, part);
        context.setFillColor(Color::white(1, 0.6));
        context.fillPath();
    }
    addBoxPartPath(context, box, part);
    // Fills the whole shape, not just a border, so a fill with alpha below would let the edge
    // colour through.
    context.setFillColor(edge);
    context.fillPath();
    // The inside: the edge shows one point wide around it; between rows the
    // separator is the edge of the row above showing under it.
    const bool lastRow = part == BoxPart::Single || part == BoxPart::Bottom;
    const bool firstRow = part == BoxPart::Single || part == BoxPart::Top;
    // For a box 44 tall at y = 0 with a separator, Single and Top give y = 1 and height 42, Middle
    // and Bottom y = 0 and height 43. Without a separator, Middle keeps all 44 and joins the row
    // below with no line.
    const CGRect inside{{box.origin.x + 1, box.origin.y + (firstRow ? 1 : 0)},
                        {box.size.width - 2, box.size.height - (firstRow ? 1 : 0) - (lastRow || separator ? 1 : 0)}};
    addBoxPartPath(context, inside, part);
    context.setFillColor(fill);
    context.fillPath();
    if (selected) {
        // Filling used up the path, so it is built again for fillSelection to clip to.
        addBoxPartPath(context, inside, part);
        fillSelection(context, inside, gray);
    }
    context.restoreGState();
}

void CellAppearance::drawDisclosureIndicator(GraphicsContext& context, CGRect rect, bool highlighted) {
    addChevron(context, {CGRectGetMidX(rect), CGRectGetMidY(rect)}, 4.5,
               highlighted ? Color::white(1) : Color::white(0.5));
}

void CellAppearance::drawCheckmark(GraphicsContext& context, CGRect rect, bool highlighted) {
    const CGFloat x = CGRectGetMidX(rect), y = CGRectGetMidY(rect);
    // A short stroke down to the right, then a long one up, 12 points wide and 11 tall around the
    // centre.
    strokeGlyph(context, highlighted ? Color::white(1) : Color::rgb(0.2, 0.31, 0.52),
                {{x - 6, y}, {x - 2, y + 5}, {x + 6, y - 6}});
}

void CellAppearance::drawDetailDisclosureButton(GraphicsContext& context, CGRect rect, bool pressed) {
    const CGPoint center{CGRectGetMidX(rect), CGRectGetMidY(rect)};
    // The 3 points leave room for the white ring, 1 point wider than the disc, and its shadow, 1
    // point lower: a 29 point square gives a disc of radius 11.5 and a shadow reaching 13.5 below
    // the centre, within the 14.5 there are.
    const CGFloat radius = std::min(rect.size.width, rect.size.height) / 2 - 3;
    // Painted back to front: shadow, white ring, then the coloured disc.
    ControlAppearance::fillCircle(context, {center.x, center.y + 1}, radius + 1, Color::white(0, 0.3));
    ControlAppearance::fillCircle(context, center, radius + 1, Color::white(1));
    const CGRect disc{{center.x - radius, center.y - radius}, {2 * radius, 2 * radius}};
    // A corner radius of half the square's side makes the rounded rectangle a circle.
    ControlAppearance::fillRoundedRectGradient(context, disc, radius,
                                               pressed ? ControlAppearance::tint() : ControlAppearance::lightTint(),
                                               pressed ? Color::rgb(0.05, 0.25, 0.6) : ControlAppearance::tint());
    addChevron(context, {center.x + 1, center.y}, radius / 2.5, Color::white(1));
}

}  // namespace velora::platform::ui

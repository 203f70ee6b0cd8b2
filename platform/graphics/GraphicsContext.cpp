/*
 * Turns platform-style drawing calls into Cairo calls on a borrowed context. Transform, clip, line
 * settings and current path live in Cairo, while colours, alpha and pattern origin live in a stack
 * of State values that saveGState and restoreGState move in step with Cairo's own. Colours and
 * alpha take effect only on painting: fills and strokes go through paintWith, gradients through
 * paintGradient, and images hand the alpha to ImagePainter. Calls that must not disturb the
 * caller's path wrap their work in keepingPath.
 */
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/ImagePainter.h"

namespace velora::platform::graphics {
namespace {

// Far enough to cover any surface, near enough for Cairo's fixed-point range.
constexpr double kFar = 100000;

cairo_line_cap_t cairoCap(LineCap cap) {
    switch (cap) {
        case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
        case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
        default: return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t cairoJoin(LineJoin join) {
    switch (join) {
        case LineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
        case LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
        default: return CAIRO_LINE_JOIN_MITER;
    }
}

// Keeps the side of the line through `origin` that `direction` points to.
void clipToHalfPlane(cairo_t* cr, CGPoint origin, CGPoint direction) {
    // The direction must not be zero, since it is divided by its length; drawLinearGradient
    // returns early when start equals end. The path is a rectangle with one edge on the line:
    // origin (10, 0) and direction (-10, 0) cover x from 10 down to -99990.
    const double length = std::hypot(direction.x, direction.y);
    const double ux = direction.x / length;
    const double uy = direction.y / length;
    const double nx = -uy * kFar;
    const double ny = ux * kFar;
    cairo_new_path(cr);
    cairo_move_to(cr, origin.x + nx, origin.y + ny);
    cairo_line_to(cr, origin.x + nx + ux * kFar, origin.y + ny + uy * kFar);
    cairo_line_to(cr, origin.x - nx + ux * kFar, origin.y - ny + uy * kFar);
    cairo_line_to(cr, origin.x - nx, origin.y - ny);
    cairo_close_path(cr);
    cairo_clip(cr);
}

}  // namespace

// The matrix is copied now, so later transforms do not move the default start of pattern tiles.
GraphicsContext::GraphicsContext(cairo_t* cr) : cr_(cr) { cairo_get_matrix(cr_, &base_); }

void GraphicsContext::saveGState() {
    cairo_save(cr_);
    state_.push_back(state_.back());
}

void GraphicsContext::restoreGState() {
    // The bottom entry is never popped, because the painting calls read state_.back(); an
    // unmatched restore leaves both stacks alone.
    if (state_.size() < 2) return;
    cairo_restore(cr_);
    state_.pop_back();
}

void GraphicsContext::scaleCTM(CGFloat sx, CGFloat sy) { cairo_scale(cr_, sx, sy); }

void GraphicsContext::translateCTM(CGFloat tx, CGFloat ty) { cairo_translate(cr_, tx, ty); }

void GraphicsContext::rotateCTM(CGFloat angle) { cairo_rotate(cr_, angle); }

void GraphicsContext::concatCTM(const CGAffineTransform& t) {
    cairo_matrix_t matrix;
    // A point becomes (a*x + c*y + tx, b*x + d*y + ty) first and then goes through the matrix
    // already set.
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &matrix);
}

void GraphicsContext::beginPath() { cairo_new_path(cr_); }

void GraphicsContext::moveToPoint(CGFloat x, CGFloat y) { cairo_move_to(cr_, x, y); }

void GraphicsContext::addLineToPoint(CGFloat x, CGFloat y) { cairo_line_to(cr_, x, y); }

void GraphicsContext::addCurveToPoint(CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
    cairo_curve_to(cr_, cp1x, cp1y, cp2x, cp2y, x, y);
}

void GraphicsContext::addQuadCurveToPoint(CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    // The curve needs a start, so nothing is added without one. From (0, 0) with control (3, 3) to
    // (6, 0), the cubic's controls are (2, 2) and (4, 2).
    if (!cairo_has_current_point(cr_)) return;
    double x0 = 0;
    double y0 = 0;
    cairo_get_current_point(cr_, &x0, &y0);
    // The cubic with the same curve: control points 2/3 of the way to the
    // quadratic's control point.
    cairo_curve_to(cr_, x0 + 2.0 / 3.0 * (cpx - x0), y0 + 2.0 / 3.0 * (cpy - y0), x + 2.0 / 3.0 * (cpx - x),
                   y + 2.0 / 3.0 * (cpy - y), x, y);
}

void GraphicsContext::addArc(CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                             int clockwise) {
    // With y down, growing angles look clockwise. Cairo adds full turns to endAngle until it
    // passes startAngle, so 0 to -pi/2 with `clockwise` 0 draws three quarters of a circle; the
    // negative call draws the remaining quarter.
    if (clockwise) {
        cairo_arc_negative(cr_, x, y, radius, startAngle, endAngle);
    } else {
        cairo_arc(cr_, x, y, radius, startAngle, endAngle);
    }
}

// Finds the two tangent points and the centre from half the angle at the corner. From (0, 0) with
// corner (10, 0), end (10, 10) and radius 2, the half angle is 45 degrees, the tangent points are
// (8, 0) and (10, 2), and the centre is (8, 2).
void GraphicsContext::addArcToPoint(CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!cairo_has_current_point(cr_)) return;
    double x0 = 0;
    double y0 = 0;
    cairo_get_current_point(cr_, &x0, &y0);
    const double inX = x0 - x1, inY = y0 - y1;    // from the corner back to the start
    const double outX = x2 - x1, outY = y2 - y1;  // from the corner on to the end
    const double inLength = std::hypot(inX, inY);
    const double outLength = std::hypot(outX, outY);
    const double cross = inX * outY - inY * outX;
    // Dividing the cross product by both lengths gives the sine of the angle, so the test for a
    // straight line does not depend on scale. It also keeps zero lengths and a zero bisector out
    // of the divisions below.
    if (radius <= 0 || inLength == 0 || outLength == 0 || std::abs(cross) < 1e-9 * inLength * outLength) {
        cairo_line_to(cr_, x1, y1);
        return;
    }
    // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
    const double cosine = std::clamp((inX * outX + inY * outY) / (inLength * outLength), -1.0, 1.0);
    const double halfAngle = std::acos(cosine) / 2;
    const double tangentDistance = radius / std::tan(halfAngle);
    const double t1x = x1 + inX / inLength * tangentDistance, t1y = y1 + inY / inLength * tangentDistance;
    const double t2x = x1 + outX / outLength * tangentDistance, t2y = y1 + outY / outLength * tangentDistance;
    const double bisectorX = inX / inLength + outX / outLength, bisectorY = inY / inLength + outY / outLength;
    const double bisectorLength = std::hypot(bisectorX, bisectorY);
    const double centerDistance = radius / std::sin(halfAngle);
    const double cx = x1 + bisectorX / bisectorLength * centerDistance;
    const double cy = y1 + bisectorY / bisectorLength * centerDistance;
    const double startAngle = std::atan2(t1y - cy, t1x - cx);
    const double endAngle = std::atan2(t2y - cy, t2x - cx);
    cairo_line_to(cr_, t1x, t1y);
    // Turning right on screen (y down) means growing angles.
    if (cross < 0) {
        cairo_arc(cr_, cx, cy, radius, startAngle, endAngle);
    } else {
        cairo_arc_negative(cr_, cx, cy, radius, startAngle, endAngle);
    }
}

void GraphicsContext::addRect(CGRect rect) {
    cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void GraphicsContext::addRoundedRect(CGRect rect, CGFloat cornerRadius) {
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // The radius is held to half the shorter side so that corners cannot overlap: 8 on a 40 by 10
    // rectangle becomes 5.
    const double r = std::clamp(cornerRadius, 0.0, std::min(std::abs(w), std::abs(h)) / 2);
    constexpr double pi = std::numbers::pi;
    // Without a new sub-path the first arc would be joined to the caller's current point by a
    // line. The arcs run from the top right corner round to the top left, and Cairo adds the
    // straight sides between them.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr_, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr_, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr_);
}

void GraphicsContext::closePath() { cairo_close_path(cr_); }

void GraphicsContext::fillPath() {
    // The rule is set on each fill because an earlier eoFillPath or eoClip may have left even-odd
    // in Cairo.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    paintWith(state_.back().fill, cairo_fill);
}

void GraphicsContext::eoFillPath() {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    paintWith(state_.back().fill, cairo_fill);
}

void GraphicsContext::strokePath() { paintWith(state_.back().stroke, cairo_stroke); }

void GraphicsContext::drawPath(PathDrawingMode mode) {
    const bool evenOdd = mode == PathDrawingMode::EOFill || mode == PathDrawingMode::EOFillStroke;
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    switch (mode) {
        case PathDrawingMode::Fill:
        case PathDrawingMode::EOFill:
            paintWith(state_.back().fill, cairo_fill);
            break;
        case PathDrawingMode::Stroke:
            paintWith(state_.back().stroke, cairo_stroke);
            break;
        case PathDrawingMode::FillStroke:
        case PathDrawingMode::EOFillStroke:
            // The preserving fill keeps the path for the stroke, which is painted second and so
            // lies over the fill's edge.
            paintWith(state_.back().fill, cairo_fill_preserve);
            paintWith(state_.back().stroke, cairo_stroke);
            break;
    }
}

void GraphicsContext::fillRect(CGRect rect) {
    keepingPath([&] {
        addRect(rect);
        fillPath();
    });
}

void GraphicsContext::strokeRect(CGRect rect) {
    keepingPath([&] {
        addRect(rect);
        strokePath();
    });
}

void GraphicsContext::clearRect(CGRect rect) {
    keepingPath([&] {
        // The save and restore confine the clear operator to this one fill; later drawing would
        // otherwise erase too.
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        addRect(rect);
        cairo_fill(cr_);
        cairo_restore(cr_);
    });
}

void GraphicsContext::clip() {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

void GraphicsContext::eoClip() {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
}

void GraphicsContext::clipToRect(CGRect rect) {
    // Only the path is put back afterwards; the narrowed clip stays until the state is restored.
    keepingPath([&] {
        addRect(rect);
        clip();
    });
}

void GraphicsContext::setPatternOrigin(CGPoint origin) {
    cairo_matrix_t space;
    cairo_get_matrix(cr_, &space);
    // The shift is in user space, so it passes through the current transform. The result is a
    // fixed copy: later transforms do not move the tiles, and restoreGState brings back the
    // earlier origin.
    cairo_matrix_translate(&space, origin.x, origin.y);
    state_.back().patternSpace = space;
}

CGRect GraphicsContext::clipBoundingBox() const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    return {{x1, y1}, {x2 - x1, y2 - y1}};
}

void GraphicsContext::setLineWidth(CGFloat width) { cairo_set_line_width(cr_, width); }

void GraphicsContext::setLineCap(LineCap cap) { cairo_set_line_cap(cr_, cairoCap(cap)); }

void GraphicsContext::setLineJoin(LineJoin join) { cairo_set_line_join(cr_, cairoJoin(join)); }

void GraphicsContext::setAlpha(CGFloat alpha) { state_.back().alpha = std::clamp(alpha, 0.0, 1.0); }

void GraphicsContext::setFillColor(const Color& color) { state_.back().fill = color; }

void GraphicsContext::setStrokeColor(const Color& color) { state_.back().stroke = color; }

// Cairo has one extend mode for both ends, so padding for one option would also paint beyond the
// other end. When just one option is set, a half-plane clip cuts off the unwanted side; the
// restore then drops that clip.
void GraphicsContext::drawLinearGradient(const Gradient& gradient, CGPoint start, CGPoint end, unsigned options) {
    if (start == end) return;
    const bool before = options & kGradientDrawsBeforeStartLocation;
    const bool after = options & kGradientDrawsAfterEndLocation;
    keepingPath([&] {
        cairo_save(cr_);
        const CGPoint direction{end.x - start.x, end.y - start.y};
        if (before && !after) clipToHalfPlane(cr_, end, {-direction.x, -direction.y});
        if (after && !before) clipToHalfPlane(cr_, start, direction);
        cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        paintGradient(pattern, gradient);
        cairo_restore(cr_);
    });
}

void GraphicsContext::drawRadialGradient(const Gradient& gradient, CGPoint startCenter, CGFloat startRadius,
                                         CGPoint endCenter, CGFloat endRadius, unsigned options) {
    const bool before = options & kGradientDrawsBeforeStartLocation;
    const bool after = options & kGradientDrawsAfterEndLocation;
    keepingPath([&] {
        cairo_save(cr_);
        // Padding would also colour the area outside the end circle, so the clip keeps to its
        // inside.
        if (before && !after) {
            cairo_arc(cr_, endCenter.x, endCenter.y, endRadius, 0, 2 * std::numbers::pi);
            cairo_clip(cr_);
        }
        // Cuts the start circle out of the clip: a point in it lies inside both rectangle and
        // circle, which even-odd counts as outside. The new sub-path stops a line from joining the
        // two shapes.
        if (after && !before && startRadius > 0) {
            cairo_rectangle(cr_, -kFar, -kFar, 2 * kFar, 2 * kFar);
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, startCenter.x, startCenter.y, startRadius, 0, 2 * std::numbers::pi);
            cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr_);
        }
        cairo_pattern_t* pattern = cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x,
                                                               endCenter.y, endRadius);
        cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        paintGradient(pattern, gradient);
        cairo_restore(cr_);
    });
}

void GraphicsContext::drawImageInRect(const Image& image, CGRect rect) {
    ImagePainter::paint(cr_, image, rect, state_.back().alpha);
}

void GraphicsContext::drawImageAtPoint(const Image& image, CGPoint point) {
    // The size is in points, so an upright 200 by 100 pixel image of scale 2 covers 100 by 50.
    drawImageInRect(image, {point, image.size()});
}

void GraphicsContext::drawImage(CGRect rect, const Image& image) {
    ImagePainter::paintFlipped(cr_, image, rect, state_.back().alpha);
}

void GraphicsContext::paintWithFillColor(const std::function<void(cairo_t*)>& paint) {
    keepingPath([&] { paintWith(state_.back().fill, paint); });
}

// Sets the colour as source, multiplied by the state's alpha, and calls `paint` once. For a
// pattern colour it builds the matrix from user space to tile pixels: user to device, device to
// the pattern's origin, then points to pixels. With an identity base, a later shift of 30 and a
// tile of scale 2, user (0, 0) reads pixel (60, 0), so tiles stay put while shapes move.
void GraphicsContext::paintWith(const Color& color, const std::function<void(cairo_t*)>& paint) {
    const double alpha = state_.back().alpha;
    if (!color.pattern()) {
        cairo_set_source_rgba(cr_, color.red(), color.green(), color.blue(), color.alpha() * alpha);
        paint(cr_);
        return;
    }
    const Image& tile = *color.pattern();
    cairo_matrix_t toPattern;
    cairo_get_matrix(cr_, &toPattern);
    cairo_matrix_t deviceToBase = state_.back().patternSpace.value_or(base_);
    // If the pattern space cannot be inverted, as after a scale by 0, the tiles are laid from
    // device space instead.
    if (cairo_matrix_invert(&deviceToBase) == CAIRO_STATUS_SUCCESS) {
        cairo_matrix_multiply(&toPattern, &toPattern, &deviceToBase);
    }
    cairo_matrix_t toPixels;
    cairo_matrix_init_scale(&toPixels, tile.scale(), tile.scale());
    cairo_matrix_multiply(&toPattern, &toPattern, &toPixels);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.bitmap().surface());
    cairo_pattern_set_matrix(pattern, &toPattern);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // A surface pattern has no alpha setting of its own, so the painting goes into a group that is
    // then laid down once at the state's alpha.
    if (alpha < 1) cairo_push_group(cr_);
    cairo_set_source(cr_, pattern);
    paint(cr_);
    if (alpha < 1) {
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, alpha);
    }
    // Cairo holds its own reference to a source pattern, so this gives up only ours.
    cairo_pattern_destroy(pattern);
}

// Takes over the caller's reference to `pattern` and destroys it. Alpha is multiplied into each
// stop, and the paint covers the whole current clip.
void GraphicsContext::paintGradient(cairo_pattern_t* pattern, const Gradient& gradient) {
    const double alpha = state_.back().alpha;
    for (const Gradient::Stop& stop : gradient.stops()) {
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red(), stop.color.green(),
                                          stop.color.blue(), stop.color.alpha() * alpha);
    }
    cairo_set_source(cr_, pattern);
    cairo_paint(cr_);
    cairo_pattern_destroy(pattern);
}

// The copied path is in user coordinates, so `draw` must leave the transform as it found it, or
// the path would come back in another place. The second new path drops whatever `draw` left
// behind.
void GraphicsContext::keepingPath(const std::function<void()>& draw) {
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_new_path(cr_);
    draw();
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    cairo_path_destroy(path);
}

}  // namespace velora::platform::graphics

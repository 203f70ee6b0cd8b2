#pragma once

#include <cairo.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PathTypes.h"

namespace velora::platform::graphics {

// The platform's drawing calls over a Cairo context. User space is the
// view's: origin at the top left, y growing downwards, units in points; the
// calls take the same arguments as on the platform and draw the same picture
// there (angles grow clockwise on screen, arcs with `clockwise` 0 run
// clockwise on screen). Only drawImage keeps the platform's bitmap call's
// bottom-up rows (see there).
//
// State: saveGState/restoreGState keep the transform, clip, line settings,
// fill and stroke colours and alpha together. The current path is not part
// of the state; filling, stroking and clipping consume it, while the
// rectangle, image and gradient calls leave it alone.
//
// Borrows the Cairo context; one thread at a time.
class GraphicsContext {
public:
    // Pattern colours are laid from the context's user space as it is now.
    explicit GraphicsContext(cairo_t* cr);
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    cairo_t* cairo() const { return cr_; }

    void saveGState();
    void restoreGState();

    void scaleCTM(CGFloat sx, CGFloat sy);
    void translateCTM(CGFloat tx, CGFloat ty);
    void rotateCTM(CGFloat angle);
    void concatCTM(const CGAffineTransform& transform);

    void beginPath();
    void moveToPoint(CGFloat x, CGFloat y);
    void addLineToPoint(CGFloat x, CGFloat y);
    void addCurveToPoint(CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
    void addQuadCurveToPoint(CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
    // A circular arc around (x, y), joined to the current point by a line.
    void addArc(CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, int clockwise);
    // A line towards (x1, y1) that turns into an arc of `radius` tangent to
    // both the line from the current point to (x1, y1) and the line from
    // (x1, y1) to (x2, y2); a plain line to (x1, y1) when the three points
    // are in a line or the radius is 0. Nothing without a current point.
    void addArcToPoint(CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
    void addRect(CGRect rect);
    void addRoundedRect(CGRect rect, CGFloat cornerRadius);
    void closePath();

    void fillPath();
    void eoFillPath();
    void strokePath();
    void drawPath(PathDrawingMode mode);
    void fillRect(CGRect rect);
    void strokeRect(CGRect rect);
    // Makes the rectangle fully transparent (black in an opaque bitmap).
    void clearRect(CGRect rect);

    void clip();
    void eoClip();
    void clipToRect(CGRect rect);
    // The smallest upright rectangle of user space that holds the clip.
    CGRect clipBoundingBox() const;

    void setLineWidth(CGFloat width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Multiplies everything drawn from now on, colours, gradients, images
    // and text alike.
    void setAlpha(CGFloat alpha);
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);

    // Paint the current clip; the gradient runs from start to end (linear) or
    // from the start circle to the end circle (radial).
    void drawLinearGradient(const Gradient& gradient, CGPoint start, CGPoint end, unsigned options);
    void drawRadialGradient(const Gradient& gradient, CGPoint startCenter, CGFloat startRadius, CGPoint endCenter,
                            CGFloat endRadius, unsigned options);

    // The image upright in `rect` (turned by its orientation, nine slices when
    // stretchable), as the platform's image draws itself.
    void drawImageInRect(const Image& image, CGRect rect);
    void drawImageAtPoint(const Image& image, CGPoint point);
    // The platform's bitmap call: the stored pixels with their first row at
    // the bottom of `rect` in this y-down space, so callers flip the context
    // first (scale 1, -1) to see the picture upright, as they do there.
    void drawImage(CGRect rect, const Image& image);

    // Pattern colours start at `origin` of user space from now on (until the
    // state is restored), as a view's own background does at its corner;
    // by default they start at the context's origin.
    void setPatternOrigin(CGPoint origin);

    // Runs `paint` (which draws with Cairo: fill, show text) on an empty path
    // with the fill colour and alpha as source, then puts the current path
    // back; for the text calls and the view layer.
    void paintWithFillColor(const std::function<void(cairo_t*)>& paint);

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        CGFloat alpha = 1.0;
        // Where pattern colours start, as device space from the pattern's
        // origin; the context's base space when not set.
        std::optional<cairo_matrix_t> patternSpace;
    };
    cairo_t* cr_;
    cairo_matrix_t base_;
    std::vector<State> state_{State{}};

    void paintWith(const Color& color, const std::function<void(cairo_t*)>& paint);
    void paintGradient(cairo_pattern_t* pattern, const Gradient& gradient);
    // Runs `draw` on an empty path and puts the current path back afterwards.
    void keepingPath(const std::function<void()>& draw);
};

}  // namespace velora::platform::graphics

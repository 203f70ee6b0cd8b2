/*
 * Builds affine matrices and combines, inverts and applies them; each operation returns a new
 * value. Translating, scaling and rotating go through concat with an elementary matrix, so the
 * order of composition rests on one formula. Points get the whole map, sizes only its linear part,
 * and rectangles send their corners through the point version.
 */
#include "platform/graphics/AffineTransform.h"

#include <cmath>

namespace velora::platform::graphics {

CGAffineTransform CGAffineTransform::makeTranslation(CGFloat x, CGFloat y) { return {1, 0, 0, 1, x, y}; }

CGAffineTransform CGAffineTransform::makeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }

CGAffineTransform CGAffineTransform::makeRotation(CGFloat angle) {
    const CGFloat cosine = std::cos(angle);
    const CGFloat sine = std::sin(angle);
    return {cosine, sine, -sine, cosine, 0, 0};
}

CGAffineTransform CGAffineTransform::translated(CGFloat x, CGFloat y) const {
    // The new step stands on the left, so this transform also acts on its offset: a scale by 2
    // translated by (10, 0) gets tx = 10 * 2 = 20.
    return makeTranslation(x, y).concat(*this);
}

CGAffineTransform CGAffineTransform::scaled(CGFloat sx, CGFloat sy) const {
    return makeScale(sx, sy).concat(*this);
}

CGAffineTransform CGAffineTransform::rotated(CGFloat angle) const {
    return makeRotation(angle).concat(*this);
}

CGAffineTransform CGAffineTransform::concat(const CGAffineTransform& next) const {
    return {a * next.a + b * next.c,
            a * next.b + b * next.d,
            c * next.a + d * next.c,
            c * next.b + d * next.d,
            tx * next.a + ty * next.c + next.tx,
            tx * next.b + ty * next.d + next.ty};
}

CGAffineTransform CGAffineTransform::inverted() const {
    const CGFloat determinant = a * d - b * c;
    // Only an exact 0 counts as not invertible, the same test as in isInvertible. A scale by 2
    // with tx = 10 has determinant 4 and inverts to scale 0.5 with tx = -20 / 4 = -5.
    if (determinant == 0) return *this;
    return {d / determinant,
            -b / determinant,
            -c / determinant,
            a / determinant,
            (c * ty - d * tx) / determinant,
            (b * tx - a * ty) / determinant};
}

CGPoint CGAffineTransform::apply(CGPoint point) const {
    return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
}

CGSize CGAffineTransform::apply(CGSize size) const {
    return {a * size.width + c * size.height, b * size.width + d * size.height};
}

CGRect CGAffineTransform::apply(const CGRect& rect) const {
    return CGRectMapCorners(rect, [this](CGPoint point) { return apply(point); });
}

}  // namespace velora::platform::graphics

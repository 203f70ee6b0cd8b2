/*
 * Builds, combines, inverts and applies affine transforms, with x' = a*x + c*y + tx and y' = b*x +
 * d*y + ty. The order of steps rests on concat: the receiver acts first, its argument second.
 * Results are new values; the receiver stays as it was.
 */
#include "platform/ui/CGAffineTransform.h"

#include <cmath>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

CGAffineTransform CGAffineTransform::makeRotation(CGFloat angle) {
    const CGFloat cosine = std::cos(angle);
    const CGFloat sine = std::sin(angle);
    return {cosine, sine, -sine, cosine, 0, 0};
}

CGAffineTransform CGAffineTransform::makeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }

CGAffineTransform CGAffineTransform::makeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }

// The new step acts before the existing transform, as in scaled and translated; swapping the two
// operands would change where combined transforms land.
CGAffineTransform CGAffineTransform::rotated(CGFloat angle) const { return makeRotation(angle).concat(*this); }

CGAffineTransform CGAffineTransform::scaled(CGFloat sx, CGFloat sy) const { return makeScale(sx, sy).concat(*this); }

CGAffineTransform CGAffineTransform::translated(CGFloat x, CGFloat y) const {
    // The offset passes through this transform: translated(5, 0) on a scale of 2 gives tx = 10.
    return makeTranslation(x, y).concat(*this);
}

CGAffineTransform CGAffineTransform::concat(const CGAffineTransform& then) const {
    return {a * then.a + b * then.c,
            a * then.b + b * then.d,
            c * then.a + d * then.c,
            c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx,
            tx * then.b + ty * then.d + then.ty};
}

CGAffineTransform CGAffineTransform::inverted() const {
    const CGFloat determinant = a * d - b * c;
    // A zero determinant, as from a scale of 0, has no inverse; the transform itself comes back,
    // so a caller that must know has to test for it first.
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
    // A size has no position, so tx and ty are left out; a rotation can make either side negative.
    return {a * size.width + c * size.height, b * size.width + d * size.height};
}

CGRect CGAffineTransform::apply(const CGRect& rect) const {
    return CGRectMapCorners(rect, [this](CGPoint point) { return apply(point); });
}

}  // namespace velora::platform::ui

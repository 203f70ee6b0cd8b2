#pragma once

#include "platform/graphics/Geometry.h"

namespace velora::platform::graphics {

// An affine map of the plane: (x, y) -> (a x + c y + tx, b x + d y + ty).
// The member operations build the transform the platform's functions of the
// same names build: translated, scaled and rotated apply their own step first
// and this transform after it; concatenated applies this first, then `next`.
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static CGAffineTransform identity() { return {}; }
    static CGAffineTransform makeTranslation(CGFloat x, CGFloat y);
    static CGAffineTransform makeScale(CGFloat sx, CGFloat sy);
    // Positive angles turn from the x axis towards the y axis (clockwise on a
    // screen whose y axis points down).
    static CGAffineTransform makeRotation(CGFloat angle);

    CGAffineTransform translated(CGFloat x, CGFloat y) const;
    CGAffineTransform scaled(CGFloat sx, CGFloat sy) const;
    CGAffineTransform rotated(CGFloat angle) const;
    CGAffineTransform concat(const CGAffineTransform& next) const;
    // The transform itself when it cannot be inverted, as the platform does.
    CGAffineTransform inverted() const;
    bool isIdentity() const { return *this == identity(); }
    bool isInvertible() const { return a * d - b * c != 0; }

    CGPoint apply(CGPoint point) const;
    // The size mapped without the translation (components may turn negative).
    CGSize apply(CGSize size) const;
    // The smallest upright rectangle that holds the mapped corners.
    CGRect apply(const CGRect& rect) const;
    bool operator==(const CGAffineTransform&) const = default;
};

}  // namespace velora::platform::graphics

#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// An affine transform of the plane, the platform's (a, b, c, d, tx, ty):
// a point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty). A plain value.
//
// The builders follow the platform's functions: `t.rotated(angle)` is
// CGAffineTransformRotate(t, angle), which rotates a point first and then
// applies t; `a.concat(b)` applies a first, then b.
struct CGAffineTransform {
    CGFloat a = 1;
    CGFloat b = 0;
    CGFloat c = 0;
    CGFloat d = 1;
    CGFloat tx = 0;
    CGFloat ty = 0;

    static CGAffineTransform identity() { return {}; }
    // Positive angles turn clockwise on the screen (y grows downward).
    static CGAffineTransform makeRotation(CGFloat angle);
    static CGAffineTransform makeScale(CGFloat sx, CGFloat sy);
    static CGAffineTransform makeTranslation(CGFloat tx, CGFloat ty);

    CGAffineTransform rotated(CGFloat angle) const;
    CGAffineTransform scaled(CGFloat sx, CGFloat sy) const;
    CGAffineTransform translated(CGFloat tx, CGFloat ty) const;
    CGAffineTransform concat(const CGAffineTransform& then) const;
    // The transform itself when it cannot be inverted, as the platform answers.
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

}  // namespace velora::platform::ui

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Screen geometry in points, as views keep it: the drawing layer's CGFloat,
// CGPoint, CGSize and CGRect (platform/graphics/Geometry.h). Nothing is
// rounded: a value set is the value read.

// Distances inward from each edge.
struct UIEdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};

// A run of a text in UTF-16 units, as the platform counts characters.
struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const NSRange&) const = default;
};

CGFloat CGRectGetMinX(const CGRect& rect);
CGFloat CGRectGetMaxX(const CGRect& rect);
CGFloat CGRectGetMinY(const CGRect& rect);
CGFloat CGRectGetMaxY(const CGRect& rect);
CGFloat CGRectGetMidX(const CGRect& rect);
CGFloat CGRectGetMidY(const CGRect& rect);
// Left and top edges inside, right and bottom edges outside.
bool CGRectContainsPoint(const CGRect& rect, CGPoint point);
// Whether the two share some area; an empty rectangle meets nothing.
bool CGRectIntersectsRect(const CGRect& a, const CGRect& b);
CGRect UIEdgeInsetsInsetRect(const CGRect& rect, const UIEdgeInsets& insets);
CGRect CGRectOffset(const CGRect& rect, CGFloat dx, CGFloat dy);
// Grown by dx on the left and right and dy on the top and bottom (shrunk
// for negative values), as the platform's CGRectInset shrinks.
CGRect CGRectOutset(const CGRect& rect, CGFloat dx, CGFloat dy);
// A rectangle of no area.
bool CGRectIsEmpty(const CGRect& rect);
// The part the two have in common: an empty rectangle (of zero size, at
// the origin) when they do not overlap.
CGRect CGRectIntersection(const CGRect& a, const CGRect& b);
// The smallest rectangle holding both; an empty one counts as absent.
CGRect CGRectUnion(const CGRect& a, const CGRect& b);

// The platform's text form of a rectangle, "{{x, y}, {w, h}}", numbers
// written shortest ("8", "47.5").
std::string NSStringFromCGRect(const CGRect& rect);
std::string NSStringFromCGPoint(CGPoint point);
std::string NSStringFromCGSize(CGSize size);
// Reads the first four numbers of the text in order, whatever stands between
// them; missing numbers are 0, so text that is no rectangle gives the zero rectangle.
CGRect CGRectFromString(std::string_view text);

}  // namespace velora::platform::ui

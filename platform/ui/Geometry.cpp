/*
 * Computes with rectangles and converts them to and from text. The min and max functions accept
 * negative sizes, and containment, intersection, union and outset build on them; offset and inset
 * work on the origin and size as stored. Writing goes through number and reading through
 * CGRectFromString, so a written rectangle of finite numbers reads back equal.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

std::string number(CGFloat value) {
    char text[32];
    // The shortest form that reads back to the same value.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

// Letters do not start a number, so words such as "inf" or "nan", which strtod would accept, are
// passed over. A sign counts only with a digit or point behind it: the dash in "a-b" is skipped.
bool startsNumber(std::string_view text, std::size_t at) {
    char c = text[at];
    if (c >= '0' && c <= '9') return true;
    if ((c == '-' || c == '+' || c == '.') && at + 1 < text.size()) {
        char next = text[at + 1];
        return (next >= '0' && next <= '9') || (c != '.' && next == '.');
    }
    return false;
}

}  // namespace

// A negative size reaches back from the origin: x 10 with width -4 spans 6 to 10.
CGFloat CGRectGetMinX(const CGRect& rect) { return std::min(rect.origin.x, rect.origin.x + rect.size.width); }
CGFloat CGRectGetMaxX(const CGRect& rect) { return std::max(rect.origin.x, rect.origin.x + rect.size.width); }
CGFloat CGRectGetMinY(const CGRect& rect) { return std::min(rect.origin.y, rect.origin.y + rect.size.height); }
CGFloat CGRectGetMaxY(const CGRect& rect) { return std::max(rect.origin.y, rect.origin.y + rect.size.height); }
CGFloat CGRectGetMidX(const CGRect& rect) { return rect.origin.x + rect.size.width / 2; }

CGRect CGRectOffset(const CGRect& rect, CGFloat dx, CGFloat dy) {
    return {{rect.origin.x + dx, rect.origin.y + dy}, rect.size};
}

CGRect CGRectOutset(const CGRect& rect, CGFloat dx, CGFloat dy) {
    // Starts from the true left and top edges: x 10 with width -4 grown by 1 becomes x 5 with
    // width 6.
    return {{CGRectGetMinX(rect) - dx, CGRectGetMinY(rect) - dy},
            {std::abs(rect.size.width) + 2 * dx, std::abs(rect.size.height) + 2 * dy}};
}

// Only a size of exactly zero is empty; a negative one still covers an area.
bool CGRectIsEmpty(const CGRect& rect) { return rect.size.width == 0 || rect.size.height == 0; }

CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
    const CGFloat left = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
    const CGFloat top = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
    const CGFloat right = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
    const CGFloat bottom = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Rectangles that merely touch share nothing: one ending at x 10 and one starting there give
    // left 10 and right 10. Returning here also keeps negative sizes out of the result.
    if (right <= left || bottom <= top) return {};
    return {{left, top}, {right - left, bottom - top}};
}

bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }

CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
    // Without these two checks, a zero rectangle as the starting value of a running union would
    // stretch the result to the origin.
    if (CGRectIsEmpty(a)) return b;
    if (CGRectIsEmpty(b)) return a;
    const CGFloat left = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
    const CGFloat top = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    return {{left, top},
            {std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)) - left, std::max(CGRectGetMaxY(a), CGRectGetMaxY(b)) - top}};
}
CGFloat CGRectGetMidY(const CGRect& rect) { return rect.origin.y + rect.size.height / 2; }

bool CGRectContainsPoint(const CGRect& rect, CGPoint point) {
    // Of two rectangles side by side, a point on the common edge belongs to just one, the right or
    // lower one.
    return point.x >= CGRectGetMinX(rect) && point.x < CGRectGetMaxX(rect) && point.y >= CGRectGetMinY(rect) &&
           point.y < CGRectGetMaxY(rect);
}

CGRect UIEdgeInsetsInsetRect(const CGRect& rect, const UIEdgeInsets& insets) {
    return {{rect.origin.x + insets.left, rect.origin.y + insets.top},
            {rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom}};
}

std::string NSStringFromCGPoint(CGPoint point) { return "{" + number(point.x) + ", " + number(point.y) + "}"; }

std::string NSStringFromCGSize(CGSize size) { return "{" + number(size.width) + ", " + number(size.height) + "}"; }

std::string NSStringFromCGRect(const CGRect& rect) {
    return "{" + NSStringFromCGPoint(rect.origin) + ", " + NSStringFromCGSize(rect.size) + "}";
}

CGRect CGRectFromString(std::string_view text) {
    CGFloat values[4] = {0, 0, 0, 0};
    std::size_t found = 0;
    const std::string copy(text);  // strtod needs a terminated text
    for (std::size_t at = 0; at < copy.size() && found < 4;) {
        if (!startsNumber(copy, at)) {
            ++at;
            continue;
        }
        char* end = nullptr;
        values[found++] = std::strtod(copy.c_str() + at, &end);
        // Goes on right behind the number read: in "{{8, 47.5}" the scan resumes at the comma
        // after 8 and skips to the 4.
        at = static_cast<std::size_t>(end - copy.c_str());
    }
    return {{values[0], values[1]}, {values[2], values[3]}};
}

}  // namespace velora::platform::ui

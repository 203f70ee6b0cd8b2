/*
 * Turns a share of an animation's time into a share of its change. The time is clamped first; the
 * two ends and the linear curve give it back as it is, while the eased curves find the Bézier
 * parameter whose x is that time and return the y there.
 */
#include "platform/ui/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// A cubic Bézier timing curve from (0, 0) to (1, 1) through two control points.
struct Bezier {
    double x1, y1, x2, y2;

    static double at(double t, double p1, double p2) {
        const double u = 1 - t;
        // The start point adds nothing, being 0, and the end point's factor is 1, hence the bare t
        // cubed.
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    }
    static double slope(double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
    }

    // The curve's y where its x is `x`: Newton's steps, with halving where
    // the curve is too flat for them.
    double yFor(double x) const {
        double t = x;
        for (int step = 0; step < 8; ++step) {
            const double error = at(t, x1, x2) - x;
            if (std::abs(error) < 1e-7) return at(t, y1, y2);
            const double d = slope(t, x1, x2);
            // Dividing by a slope near zero would throw the next guess far off, so halving takes
            // over.
            if (std::abs(d) < 1e-6) break;
            t = std::clamp(t - error / d, 0.0, 1.0);
        }
        double low = 0, high = 1;
        // Halving relies on x rising with t, which holds while x1 and x2 lie within 0 to 1. About
        // 30 halvings bring the interval under 1e-9.
        t = x;
        for (int step = 0; step < 40 && high - low > 1e-9; ++step) {
            (at(t, x1, x2) < x ? low : high) = t;
            t = (low + high) / 2;
        }
        return at(t, y1, y2);
    }
};

constexpr Bezier kEaseInOut{0.42, 0, 0.58, 1};
// Slow at first: t = 0.5 lies at x = 0.6575, y = 0.5, so half the change takes about 66% of the
// time.
constexpr Bezier kEaseIn{0.42, 0, 1, 1};
constexpr Bezier kEaseOut{0, 0, 0.58, 1};

}  // namespace

double AnimationCurve::progress(UIViewAnimationCurve curve, double time) {
    time = std::clamp(time, 0.0, 1.0);
    if (time == 0 || time == 1) return time;
    switch (curve) {
        case UIViewAnimationCurve::EaseInOut: return kEaseInOut.yFor(time);
        case UIViewAnimationCurve::EaseIn: return kEaseIn.yFor(time);
        case UIViewAnimationCurve::EaseOut: return kEaseOut.yFor(time);
        case UIViewAnimationCurve::Linear: break;
    }
    return time;
}

}  // namespace velora::platform::ui

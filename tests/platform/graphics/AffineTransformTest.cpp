/*
 * Checks the order in which affine transforms combine, the direction of rotation, inversion, and
 * the mapping of rectangles. Results are compared with hand-worked points within 1e-9, because the
 * sines and cosines of these angles are not exact in floating point. The builders put their step
 * before the receiver, while concat puts its argument after it.
 */
#include "platform/graphics/AffineTransform.h"

#include <gtest/gtest.h>

#include <numbers>

namespace velora::platform::graphics {
namespace {

void expectPoint(CGPoint actual, CGPoint expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(AffineTransformTest, BuildersApplyTheirOwnStepBeforeTheTransform) {
    // translate(w, 0) then scale(-1, 1), as a mirroring transform is built:
    // the scale applies to the point first.
    const auto mirror = CGAffineTransform::makeTranslation(100, 0).scaled(-1, 1);
    // The scale gives (-10, 5) and the shift then (90, 5). The other order would give -110 for x.
    expectPoint(mirror.apply(CGPoint{10, 5}), {90, 5});
    const auto shifted = CGAffineTransform::makeScale(2, 2).translated(3, 0);
    // x is (1 + 3) * 2 = 8.
    expectPoint(shifted.apply(CGPoint{1, 1}), {8, 2});
}

TEST(AffineTransformTest, RotationTurnsTheXAxisTowardsTheYAxis) {
    const auto quarter = CGAffineTransform::makeRotation(std::numbers::pi / 2);
    expectPoint(quarter.apply(CGPoint{1, 0}), {0, 1});
    // The turn takes (10, 0) to (0, -10), and the shift by 50 gives (0, 40).
    expectPoint(CGAffineTransform::makeTranslation(0, 50).rotated(-std::numbers::pi / 2).apply(CGPoint{10, 0}), {0, 40});
}

TEST(AffineTransformTest, ConcatenationAppliesTheReceiverFirstAndInversionUndoes) {
    const auto t = CGAffineTransform::makeScale(2, 3).concat(CGAffineTransform::makeTranslation(5, 7));
    expectPoint(t.apply(CGPoint{1, 1}), {7, 10});
    expectPoint(t.inverted().apply(t.apply(CGPoint{4, -2})), {4, -2});
    const auto singular = CGAffineTransform::makeScale(0, 1);
    EXPECT_FALSE(singular.isInvertible());
    // A zero scale cannot be undone, so the transform comes back unchanged. Callers need
    // isInvertible to notice this.
    EXPECT_EQ(singular.inverted(), singular);
}

TEST(AffineTransformTest, RectangleMapsToTheBoxOfItsCorners) {
    // The quarter turn maps (x, y) to (-y, x), so the corners span -50 to 0 in x and 0 to 100 in
    // y.
    const CGRect mapped = CGAffineTransform::makeRotation(std::numbers::pi / 2).apply(CGRect{{0, 0}, {100, 50}});
    EXPECT_NEAR(mapped.origin.x, -50, 1e-9);
    EXPECT_NEAR(mapped.origin.y, 0, 1e-9);
    EXPECT_NEAR(mapped.size.width, 50, 1e-9);
    EXPECT_NEAR(mapped.size.height, 100, 1e-9);
    // A turn by pi then a scale by 0.001, as collapsed controls carry.
    const auto collapsed = CGAffineTransform::makeRotation(std::numbers::pi).scaled(0.001, 0.001);
    expectPoint(collapsed.apply(CGPoint{1000, 0}), {-1, 0});
}

}  // namespace
}  // namespace velora::platform::graphics

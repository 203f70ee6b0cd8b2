#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/CGAffineTransform.h"

using namespace velora::platform::ui;

namespace {

void expectNear(CGPoint actual, CGPoint expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

}  // namespace

TEST(CGAffineTransformTest, BuildersApplyTheNewStepFirst) {
    // A quarter turn clockwise on the screen takes the x axis to the y axis.
    expectNear(CGAffineTransform::makeRotation(std::numbers::pi / 2).apply(CGPoint{1, 0}), {0, 1});
    // Scale then translate: the translation is not scaled.
    const auto translatedThenScaled = CGAffineTransform::makeTranslation(10, 0).scaled(2, 2);
    expectNear(translatedThenScaled.apply(CGPoint{1, 1}), {12, 2});
    // concat applies the receiver first.
    const auto scaleThenTranslate = CGAffineTransform::makeScale(2, 2).concat(CGAffineTransform::makeTranslation(10, 0));
    expectNear(scaleThenTranslate.apply(CGPoint{1, 1}), {12, 2});
    // A turn by pi then a scale by 0.001, as collapsed controls carry.
    const auto collapsed = CGAffineTransform::makeRotation(std::numbers::pi).scaled(0.001, 0.001);
    expectNear(collapsed.apply(CGPoint{1000, 0}), {-1, 0});
}

TEST(CGAffineTransformTest, InverseUndoesAndASingularTransformStays) {
    const auto transform = CGAffineTransform::makeRotation(0.3).scaled(1.5, 0.5).translated(7, -3);
    expectNear(transform.inverted().apply(transform.apply(CGPoint{4, 9})), {4, 9});
    const auto flat = CGAffineTransform::makeScale(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat);
}

TEST(CGAffineTransformTest, RectangleMapsToTheBoxOfItsCorners) {
    const CGRect mapped = CGAffineTransform::makeRotation(std::numbers::pi / 2).apply(CGRect{{0, 0}, {100, 50}});
    EXPECT_NEAR(mapped.origin.x, -50, 1e-9);
    EXPECT_NEAR(mapped.origin.y, 0, 1e-9);
    EXPECT_NEAR(mapped.size.width, 50, 1e-9);
    EXPECT_NEAR(mapped.size.height, 100, 1e-9);
}

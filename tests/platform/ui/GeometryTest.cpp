/*
 * Pins down how rectangles are written as text and read back, and where their edges count. The
 * edge tests share one rectangle that reaches from 10 to 30 on both axes.
 */
#include <gtest/gtest.h>

#include "platform/ui/Geometry.h"

using namespace velora::platform::ui;

TEST(GeometryTest, RectanglesRoundTripThroughThePlatformsTextForm) {
    struct Case {
        CGRect rect;
        const char* text;
    };
    // The cases cover whole, fractional and negative numbers, and a small one that must be written
    // as 0.0001 and not with an exponent.
    for (const Case& c : {Case{{{225, 10}, {362, 476}}, "{{225, 10}, {362, 476}}"},
                          Case{{{47.5, 47.5}, {55, 55}}, "{{47.5, 47.5}, {55, 55}}"},
                          Case{{{-38, -2}, {43, 32}}, "{{-38, -2}, {43, 32}}"},
                          Case{{{0.1, 0}, {1e-4, 1024}}, "{{0.1, 0}, {0.0001, 1024}}"}}) {
        EXPECT_EQ(NSStringFromCGRect(c.rect), c.text);
        EXPECT_EQ(CGRectFromString(c.text), c.rect) << c.text;
    }
}

TEST(GeometryTest, RectangleTextIsReadLeniently) {
    EXPECT_EQ(CGRectFromString("{{8,7},{165,460}}"), (CGRect{{8, 7}, {165, 460}}));
    // Numbers that are missing are read as zero, so a lone origin gives an empty size.
    EXPECT_EQ(CGRectFromString("{{1, 2}}"), (CGRect{{1, 2}, {0, 0}}));
    EXPECT_EQ(CGRectFromString("nonsense"), CGRect{});
}

TEST(GeometryTest, ContainmentTakesTheLeadingEdgesOnly) {
    const CGRect rect{{10, 10}, {20, 20}};
    EXPECT_TRUE(CGRectContainsPoint(rect, {10, 10}));
    EXPECT_FALSE(CGRectContainsPoint(rect, {30, 20}));
    EXPECT_FALSE(CGRectContainsPoint(rect, {20, 30}));
    // From 30 with a size of -20 the rectangle covers 10 to 30, so 15 lies inside.
    EXPECT_TRUE(CGRectContainsPoint({{30, 30}, {-20, -20}}, {15, 15})) << "a negative size is read standardised";
}

TEST(GeometryTest, RectanglesMeetOnlyWhereTheyShareArea) {
    const CGRect rect{{10, 10}, {20, 20}};
    // The second rectangle starts at 29 and the first ends at 30, so they share one unit each way.
    EXPECT_TRUE(CGRectIntersectsRect(rect, {{29, 29}, {5, 5}}));
    EXPECT_FALSE(CGRectIntersectsRect(rect, {{30, 10}, {5, 5}})) << "touching edges share nothing";
    EXPECT_FALSE(CGRectIntersectsRect(rect, {{15, 15}, {0, 0}})) << "an empty rectangle meets nothing";
    // Covers 20 to 40 once standardised and shares 20 to 30 with the first.
    EXPECT_TRUE(CGRectIntersectsRect(rect, {{40, 40}, {-20, -20}})) << "a negative size is read standardised";
}

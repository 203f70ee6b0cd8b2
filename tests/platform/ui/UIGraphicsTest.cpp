/*
 * Checks the stack of drawing contexts behind the UIGraphics functions. Beginning an image context
 * puts it on top, drawing and image requests use the top one, and ending or popping brings back
 * the one below. Each begin therefore needs its end, even when the size allows no drawing at all.
 */
#include "platform/ui/UIGraphics.h"

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::Rgba;
using velora::testsupport::TestPictures;

TEST(UIGraphicsTest, ImageContextsNestAndGiveBackWhatWasDrawn) {
    UIDriver driver;
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    UIGraphicsBeginImageContext({10, 10});
    GraphicsContext* outer = UIGraphicsGetCurrentContext();
    ASSERT_NE(outer, nullptr);
    outer->setFillColor(Color::rgb(1, 0, 0));
    outer->fillRect({{0, 0}, {5, 10}});

    UIScreen::mainScreen().setScale(2);
    // Scale 0 takes the screen's scale of 2, so 4 points become 8 pixels. The outer context was
    // begun before the scale changed.
    UIGraphicsBeginImageContextWithOptions({4, 4}, true, 0);
    UIImageRef inner = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->scale(), 2) << "scale 0 is the screen's";
    EXPECT_EQ(inner->CGImage().pixelWidth(), 8);
    EXPECT_EQ(TestPictures::pixelAt(inner->CGImage(), 1, 1), (Rgba{0, 0, 0, 255})) << "opaque starts black";

    // Ending the inner context brings back the very same outer one, with its drawing intact.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIImageRef drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(drawn, nullptr);
    // The red fill covers x 0 to 5, so the pixel at x 2 is red and the one at x 7 was not touched.
    EXPECT_EQ(TestPictures::pixelAt(drawn->CGImage(), 2, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(TestPictures::pixelAt(drawn->CGImage(), 7, 5).a, 0) << "the rest stays transparent";
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(UIGraphicsTest, AnEmptySizeStillPairsBeginWithEnd) {
    auto bitmap = BitmapContext::create({2, 2});
    UIGraphicsPushContext(bitmap->context());
    // A width of 0 gives no bitmap, but the begin still takes a place on the stack and hides the
    // pushed context.
    UIGraphicsBeginImageContext({0, 10});
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    // Must remove that empty place and not the pushed context, which is current again on the next
    // line.
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), &bitmap->context());
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr) << "a pushed context is no image context";
    UIGraphicsPopContext();
    UIGraphicsPopContext();  // on an empty stack: nothing
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

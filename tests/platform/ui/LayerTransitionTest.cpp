#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::TestPictures;

namespace {

class LayerTransitionTest : public ::testing::Test {
protected:
    void SetUp() override { ScreenDamage::shared().setTracking(true); }
    void TearDown() override { ScreenDamage::shared().setTracking(false); }

    UIDriver driver;
    std::shared_ptr<UIView> strip = std::make_shared<UIView>(CGRect{{100, 200}, {300, 40}});
    std::shared_ptr<UIView> thumbnail = std::make_shared<UIView>(CGRect{{-38, -2}, {43, 32}});

    // Whether the screen shows the thumbnail's red at x of the strip, in its middle.
    static bool redAt(const Image& screen, int x) {
        const auto pixel = TestPictures::pixelAt(screen, 100 + x, 200 + 14);
        return pixel.r > 200 && pixel.g < 60;
    }

    // Brought in as the compose screen brings its picture: added left of
    // the strip, moved to its place and pushed in from the left.
    void pushThumbnailIn(double duration) {
        strip->addSubview(thumbnail);
        thumbnail->setFrame({{5, -2}, {43, 32}});
        CATransition push;
        push.subtype = CATransition::Subtype::FromLeft;
        push.duration = duration;
        thumbnail->layer().addAnimation(push, "slide");
    }
};

}  // namespace

TEST_F(LayerTransitionTest, PushFromTheLeftIsDrawnInBetweenAndEndsInPlace) {
    strip->setBackgroundColor(UIColor::whiteColor());
    strip->setClipsToBounds(true);
    thumbnail->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
    driver.show(strip);
    auto kept = BitmapContext::create(UIScreen::mainScreen().bounds().size, true);
    ViewRenderer::drawScreen(kept->context(), ScreenDamage::shared().collect());

    pushThumbnailIn(0.7);
    EXPECT_EQ(thumbnail->frame().origin.x, 5) << "the model is in place at once";
    EXPECT_TRUE(thumbnail->transform().isIdentity());
    ASSERT_TRUE(ViewAnimations::shared().isMoving());

    // Its width out to the left at the start, half of it at half time (an
    // even pace), in place at the end; each in-between frame drawn from
    // what changed alone gives the whole screen.
    struct Frame {
        double after;
        int leftEdge;
    };
    for (const Frame& frame : {Frame{0, 5 - 43}, Frame{0.35, 5 - 21}, Frame{0.35, 5}}) {
        driver.advance(frame.after);
        ViewRenderer::layoutScreen();
        ViewRenderer::drawScreen(kept->context(), ScreenDamage::shared().collect());
        const auto screen = *ScreenSnapshot::image();
        const auto drawnFromChanges = *kept->image();
        SCOPED_TRACE(frame.leftEdge);
        EXPECT_EQ(redAt(screen, frame.leftEdge + 2), frame.leftEdge + 2 >= 0);
        EXPECT_TRUE(redAt(screen, frame.leftEdge + 41));
        EXPECT_FALSE(redAt(screen, frame.leftEdge + 45)) << "drawn whole, not stretched";
        for (int y = 0; y < screen.pixelHeight(); y += 7) {
            for (int x = 0; x < screen.pixelWidth(); x += 7) {
                ASSERT_EQ(TestPictures::pixelAt(drawnFromChanges, x, y), TestPictures::pixelAt(screen, x, y)) << x << "," << y;
            }
        }
    }
    driver.advance(0.05);
    EXPECT_FALSE(ViewAnimations::shared().isMoving());
    EXPECT_EQ(ViewAnimations::shared().history().back().duration, 0.7);
}

TEST_F(LayerTransitionTest, ASecondPushStartsOverAndOneOfNoDurationShowsAtOnce) {
    driver.show(strip);
    pushThumbnailIn(0.7);
    driver.advance(0.35);
    pushThumbnailIn(0.7);
    EXPECT_NEAR(ViewAnimations::shared().presentation(*thumbnail).transform.tx, -43, 1e-6);
    pushThumbnailIn(0);
    EXPECT_TRUE(ViewAnimations::shared().presentation(*thumbnail).transform.isIdentity());
    EXPECT_FALSE(ViewAnimations::shared().isMoving());
}

/*
 * Renders the progress view to a picture and samples single pixels to tell track, tint and gloss
 * apart, then steps time through ScreenDriver to follow the animated setter. The drawing tests
 * compare with fixed colours or with a plain UIProgressView given the same frame and progress. The
 * animation test reads progress, target and timer together, because the timer outlives the moment
 * the target is reached.
 */
#include "Classes/uikit/ColoredProgressView.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr CGRect kFrame{{0, 0}, {200, 10}};

// No tint is set here, yet the tests find one: the style constructor brings its own colour, while
// the frame constructor used further down leaves the tint empty.
std::shared_ptr<ColoredProgressView> tinted(float progress) {
    auto bar = std::make_shared<ColoredProgressView>(UIProgressViewStyle::Default);
    bar->setFrame(kFrame);
    bar->setProgress(progress);
    return bar;
}

}  // namespace

TEST(ColoredProgressView, TrackAloneAtZeroAndTintAllOverAtOne) {
    const Rgba tint{43, 134, 225, 255};
    const Image empty = ViewPicture::render(*tinted(0));
    EXPECT_EQ(TestPictures::pixelAt(empty, 100, 7), (Rgba{255, 255, 255, 255})) << "white below the bands";
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(empty, 100, 4), {202, 202, 202, 255}, 10)) << "grey band";
    EXPECT_EQ(TestPictures::pixelAt(empty, 0, 0).a, 0) << "rounded corner";

    const Image full = ViewPicture::render(*tinted(1));
    EXPECT_EQ(TestPictures::pixelAt(full, 100, 7), tint);
    EXPECT_EQ(TestPictures::pixelAt(full, 195, 7), tint);
    const Rgba glossed = TestPictures::pixelAt(full, 100, 3);
    EXPECT_GT(glossed.r, tint.r + 40) << "white gloss over the upper part";

    const Image half = ViewPicture::render(*tinted(0.5f));
    EXPECT_EQ(TestPictures::pixelAt(half, 50, 7), tint);
    EXPECT_EQ(TestPictures::pixelAt(half, 150, 7), (Rgba{255, 255, 255, 255}));
}

TEST(ColoredProgressView, OtherStylesDrawAsThePlatformBar) {
    auto bar = tinted(0.5f);
    bar->setProgressViewStyle(UIProgressViewStyle::Bar);
    auto platformBar = std::make_shared<UIProgressView>(UIProgressViewStyle::Bar);
    platformBar->setFrame(kFrame);
    platformBar->setProgress(0.5f);
    const Image ours = ViewPicture::render(*bar);
    const Image theirs = ViewPicture::render(*platformBar);
    // At half progress the fill ends near x = 100, so two samples lie on the filled side and two
    // on the track.
    for (int x : {5, 50, 150, 195}) EXPECT_EQ(TestPictures::pixelAt(ours, x, 5), TestPictures::pixelAt(theirs, x, 5));
}

TEST(ColoredProgressView, PlainFrameHasNoTintUntilSet) {
    auto bar = std::make_shared<ColoredProgressView>(kFrame);
    bar->setProgress(1);
    EXPECT_FALSE(bar->tintColor());
    EXPECT_EQ(TestPictures::pixelAt(ViewPicture::render(*bar), 100, 7), (Rgba{255, 255, 255, 255}));
    bar->setTintColor(UIColor::redColor());
    EXPECT_EQ(TestPictures::pixelAt(ViewPicture::render(*bar), 100, 7), (Rgba{255, 0, 0, 255}));
}

TEST(ColoredProgressView, AnimatedSetterStepsAndStopsOnTheTarget) {
    ScreenDriver driver;
    auto bar = tinted(0.2f);
    bar->setProgress(0.5f, true);
    EXPECT_FLOAT_EQ(bar->targetProgress(), 0.5f);
    EXPECT_FLOAT_EQ(bar->progress(), 0.2f);
    const auto timer = bar->progressTimer();
    ASSERT_TRUE(timer);
    driver.advance(0.1);
    // 0.05 in 0.1 s is a rate of 0.5 per second, or 0.01 for a 0.02 s step.
    EXPECT_NEAR(bar->progress(), 0.25f, 1e-5);

    // Starts at 5 because the 0.1 s already spent equals five steps of 0.02 s. The whole way from
    // 0.2 to 0.5 is then 0.3 / 0.01 = 30 steps, and the limit of 40 ends the loop if the target is
    // never hit exactly.
    int ticks = 5;
    while (bar->progress() != 0.5f && ticks < 40) {
        driver.advance(0.02);
        ++ticks;
        ASSERT_LE(bar->progress(), 0.5f) << "never past the target";
    }
    EXPECT_NEAR(ticks, 30, 1);
    EXPECT_TRUE(bar->progressTimer()) << "stops on the following tick";
    driver.advance(0.02);
    EXPECT_FALSE(bar->progressTimer());
    EXPECT_FALSE(timer->isValid());

    bar->setProgress(0.45f, true);
    const auto redirected = bar->progressTimer();
    driver.advance(0.02);
    bar->setProgress(0.3f, true);
    EXPECT_EQ(bar->progressTimer(), redirected) << "a new target keeps the running timer";
    // From 0.5 one step towards 0.45 gives 0.49, and five more give 0.44. That is below the first
    // target, so the running timer must have taken up 0.3.
    driver.advance(0.1);
    EXPECT_NEAR(bar->progress(), 0.44f, 1e-5);
}

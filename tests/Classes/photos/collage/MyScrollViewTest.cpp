/*
 * Checks the zoomable picture tile of a collage. The first tests set a picture on a tile and
 * compare the frames worked out for it, with no screen involved. The driver tests put the tile on
 * a screen and pinch or drag it to see where the zoom settles and whether a touch marks the tile.
 */
#include "Classes/photos/collage/MyScrollView.h"

#include <gtest/gtest.h>

#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

UIImageRef pictureOf(int width, int height) {
    return UIImage::imageWithCGImage(TestPictures::photoLike(width, height), 1, UIImageOrientation::Up);
}

TEST(MyScrollViewTest, FitsLargePicturesToOneSideAndCentresSmallOnes) {
    struct Case {
        CGSize picture;
        CGRect tile;
        CGRect imageView;
        CGSize content;
    };
    // A picture at least as large as the tile both ways is scaled to cover it: 1000 by 500 in 165
    // by 460 takes the height, 460 / 500 = 0.92, giving 920 by 460, as fitting the width would
    // leave it only 82.5 high. The content is then 2 larger each way. A smaller one is centred
    // unscaled, (165 - 100) / 2 = 32.5, and 400 across gives -117.5. The last case shows that an
    // equal size counts as large.
    const Case cases[] = {
        {{1000, 500}, {{8, 7}, {165, 460}}, {{0, 0}, {920, 460}}, {922, 462}},
        {{500, 1000}, {{8, 7}, {343, 222}}, {{0, 0}, {343, 686}}, {345, 688}},
        {{100, 100}, {{8, 7}, {165, 147}}, {{32.5, 23.5}, {100, 100}}, {165, 147}},
        // Smaller in one direction only: shown at its own size, not fitted.
        {{400, 100}, {{0, 0}, {165, 147}}, {{-117.5, 23.5}, {400, 100}}, {165, 147}},
        {{165, 460}, {{0, 0}, {165, 460}}, {{0, 0}, {165, 460}}, {167, 462}},
    };
    for (const Case& c : cases) {
        auto tile = MyScrollView::initWithFrame(c.tile);
        tile->getImage(pictureOf(static_cast<int>(c.picture.width), static_cast<int>(c.picture.height)));
        EXPECT_EQ(tile->frame(), c.tile);
        EXPECT_EQ(tile->imageView()->frame(), c.imageView) << c.picture.width << " x " << c.picture.height;
        EXPECT_EQ(tile->contentSize(), c.content);
        EXPECT_EQ(tile->imageView()->image(), tile->image());
    }
}

TEST(MyScrollViewTest, AResetMovesTheTileAndRefitsAtScaleOne) {
    auto tile = MyScrollView::initWithFrame({{8, 7}, {165, 460}});
    tile->getImage(pictureOf(1000, 500));
    // Zoomed first, so the reset has a scale to undo before it fits the picture again.
    tile->setZoomScale(2);
    tile->resetNewFrame({{8, 7}, {343, 222}});
    EXPECT_EQ(tile->zoomScale(), 1);
    // The new tile is 222 high, so the scale is 222 / 500 = 0.444 and the width 444, still
    // covering the 343 across.
    EXPECT_EQ(tile->imageView()->frame(), (CGRect{{0, 0}, {444, 222}}));
    EXPECT_EQ(tile->contentSize(), (CGSize{446, 224}));
}

class MyScrollViewDriverTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    std::shared_ptr<MyScrollView> tile = MyScrollView::initWithFrame({{100, 100}, {165, 460}});

    void SetUp() override {
        MeantClipping::markCollageScreens(driver.layoutCheck());
        driver.show(tile);
        tile->getImage(pictureOf(1000, 500));
        driver.settle();
    }
};

TEST_F(MyScrollViewDriverTest, APinchBeyondTwoSettlesAtTwoAfterTheAnimation) {
    // The pinch may go past the settled limit up to the larger maximum. The tile comes back to the
    // settled one after the zoom animation ends, hence the wait of one animation and a tick.
    driver.pinch(*tile, 3);
    EXPECT_EQ(tile->zoomScale(), MyScrollView::kMaximumZoomScale);
    driver.advance(UIScrollView::kAnimationDuration + ScreenDriver::kTick);
    EXPECT_EQ(tile->zoomScale(), MyScrollView::kSettledMaximumZoomScale);
    // The settling is itself an animated zoom, so its end must not set off another.
    driver.advance(1);
    EXPECT_EQ(tile->zoomScale(), MyScrollView::kSettledMaximumZoomScale) << "the settle's own end starts nothing";

    // The pinch multiplies the current scale: 2 * 0.8 = 1.6.
    driver.pinch(*tile, 0.8);
    driver.settle();
    EXPECT_EQ(tile->zoomScale(), 1.6) << "a scale inside 1 to 2 stays";
}

TEST_F(MyScrollViewDriverTest, ADragMovesALargePictureAndATouchMarksTheTile) {
    EXPECT_FALSE(tile->select());
    const CGPoint centre = driver.screenCenterOf(*tile);
    driver.drag(*tile, {centre.x - 200, centre.y});
    driver.settle();
    // The picture is 920 wide in a tile of 165, so there is room to move the full 200. The check
    // asks for just over half of that.
    EXPECT_GT(tile->contentOffset().x, 100);
    EXPECT_TRUE(tile->select());
}

}  // namespace

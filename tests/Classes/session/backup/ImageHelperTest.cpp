/*
 * Checks how pictures are fitted, filled or centred in a box, how a view is drawn into an image,
 * and how an orientation tag is turned into real pixels. The layout tests paint pictures in plain
 * colours, pass them through ImageHelper and read pixels on both sides of each expected edge, so
 * that a shift by one pixel shows. The orientation test has no fixed expectation: it compares
 * against the same picture drawn through a BitmapContext.
 */
#include "Classes/session/backup/ImageHelper.h"

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::graphics;
using namespace velora::testsupport;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kClear{0, 0, 0, 0};

Image solid(int width, int height) {
    return TestPictures::make(width, height, [](int, int) { return kRed; });
}

// Red, with the first `blueColumns` columns blue.
Image blueOnTheLeft(int width, int height, int blueColumns) {
    return TestPictures::make(width, height, [=](int x, int) { return x < blueColumns ? kBlue : kRed; });
}

Rgba pixel(const std::optional<Image>& image, int x, int y) {
    return TestPictures::pixelAt(*image, x, y);
}

void expectBoxOf(const std::optional<Image>& image, int width, int height) {
    // ASSERT rather than EXPECT, because the lines below dereference the image.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), width);
    EXPECT_EQ(image->pixelHeight(), height);
    // At scale 1 a point is a pixel, which lets the tests use box coordinates directly as pixel
    // positions.
    EXPECT_EQ(image->scale(), 1.0);
    EXPECT_TRUE(image->hasAlpha());
}

}  // namespace

TEST(ImageHelperTest, FittedSizeNeverGrows) {
    struct Case {
        graphics::CGSize size, box, fitted;
    };
    // The factor is the smaller of the two box-to-picture ratios, but at most 1. For 400 x 300
    // that is 88 / 400 = 0.22, giving 88 x 66; 200 x 10 gives 88 x 4.4, with the fraction kept. A
    // zero side stays zero and leaves the other side to set the factor, so 0 x 300 becomes 0 x 88.
    const Case cases[] = {
        {{400, 300}, {88, 88}, {88, 66}}, {{300, 400}, {88, 88}, {66, 88}}, {{50, 40}, {88, 88}, {50, 40}},
        {{88, 88}, {88, 88}, {88, 88}},   {{200, 10}, {88, 88}, {88, 4.4f}}, {{0, 0}, {88, 88}, {0, 0}},
        {{0, 300}, {88, 88}, {0, 88}},
    };
    for (const Case& c : cases) {
        graphics::CGSize fitted = ImageHelper::fitSize(c.size, c.box);
        // Both sides are narrowed to float because a value such as 4.4 has no exact binary form
        // and differs between float and double.
        EXPECT_FLOAT_EQ(static_cast<float>(fitted.width), static_cast<float>(c.fitted.width)) << c.size.width;
        EXPECT_FLOAT_EQ(static_cast<float>(fitted.height), static_cast<float>(c.fitted.height)) << c.size.width;
    }
}

TEST(ImageHelperTest, FitCentresTheScaledPictureBetweenTransparentMargins) {
    std::optional<Image> fitted = ImageHelper::imageFitInSize(solid(400, 300), {88, 88});
    expectBoxOf(fitted, 88, 88);
    // 88 x 66 at (0, 11).
    for (int x : {0, 44, 87}) {
        // The margin is (88 - 66) / 2 = 11 rows, so the picture covers rows 11 to 76; rows 10 and
        // 77 are the nearest ones outside it.
        EXPECT_EQ(pixel(fitted, x, 10), kClear) << x;
        EXPECT_EQ(pixel(fitted, x, 11), kRed) << x;
        EXPECT_EQ(pixel(fitted, x, 76), kRed) << x;
        EXPECT_EQ(pixel(fitted, x, 77), kClear) << x;
    }
}

TEST(ImageHelperTest, SmallPictureIsFittedUnscaledAndCentred) {
    // A picture smaller than the box is not enlarged by fitting, so both calls must give the same
    // result.
    for (bool centred : {false, true}) {
        std::optional<Image> box = centred ? ImageHelper::imageCenterInSize(solid(50, 40), {88, 88})
                                           : ImageHelper::imageFitInSize(solid(50, 40), {88, 88});
        expectBoxOf(box, 88, 88);
        // 50 x 40 at (19, 24).
        EXPECT_EQ(pixel(box, 19, 24), kRed);
        // The last picture pixel is at 19 + 50 - 1 = 68 and 24 + 40 - 1 = 63. The four reads after
        // this one each step a single pixel over one of the edges.
        EXPECT_EQ(pixel(box, 68, 63), kRed);
        EXPECT_EQ(pixel(box, 18, 24), kClear);
        EXPECT_EQ(pixel(box, 19, 23), kClear);
        EXPECT_EQ(pixel(box, 69, 63), kClear);
        EXPECT_EQ(pixel(box, 68, 64), kClear);
    }
}

TEST(ImageHelperTest, FillCoversTheBoxAndCropsTheOverhang) {
    // Scaled by 80 / 300 to about 106.7 x 80 at about (-13.3, 0): of the 100
    // blue columns, those left of x = 13.3 remain.
    std::optional<Image> filled = ImageHelper::imageFillSize(blueOnTheLeft(400, 300, 100), {80, 80});
    expectBoxOf(filled, 80, 80);
    for (int y : {0, 40, 79}) {
        // Column 13 lies across the colour edge and may hold a blend, so the columns on either
        // side of it are read instead.
        EXPECT_EQ(pixel(filled, 0, y), kBlue) << y;
        EXPECT_EQ(pixel(filled, 12, y), kBlue) << y;
        EXPECT_EQ(pixel(filled, 14, y), kRed) << y;
        EXPECT_EQ(pixel(filled, 79, y), kRed) << y;
    }
}

TEST(ImageHelperTest, CentredLargerPictureIsCroppedOnEverySide) {
    // 100 x 100 at (-6, -6): four of the ten blue columns remain.
    std::optional<Image> centred = ImageHelper::imageCenterInSize(blueOnTheLeft(100, 100, 10), {88, 88});
    expectBoxOf(centred, 88, 88);
    EXPECT_EQ(pixel(centred, 3, 0), kBlue);
    EXPECT_EQ(pixel(centred, 4, 87), kRed);
}

TEST(ImageHelperTest, WithoutAPictureTheBoxIsFullyTransparent) {
    EXPECT_EQ(ImageHelper::fitSize({0, 0}, {88, 88}), (graphics::CGSize{0, 0}));
    // A missing picture still gives an image of the full box size, unlike a box without area,
    // which gives none.
    for (const std::optional<Image>& box :
         {ImageHelper::imageFitInSize(std::nullopt, {88, 88}), ImageHelper::imageFillSize(std::nullopt, {88, 88}),
          ImageHelper::imageCenterInSize(std::nullopt, {88, 88})}) {
        expectBoxOf(box, 88, 88);
        for (int y = 0; y < 88; ++y) {
            // ASSERT ends the test at the first wrong pixel instead of reporting up to 7744 of
            // them.
            for (int x = 0; x < 88; ++x) ASSERT_EQ(pixel(box, x, y), kClear) << x << "," << y;
        }
    }
}

TEST(ImageHelperTest, BoxWithoutAreaGivesNoImage) {
    EXPECT_FALSE(ImageHelper::imageFitInSize(solid(4, 4), {0, 0}));
    // One zero side is enough to leave no area.
    EXPECT_FALSE(ImageHelper::imageFillSize(solid(4, 4), {80, 0}));
}

TEST(ImageHelperTest, ViewVariantsUseTheFrameSize) {
    // The origin is not zero, so a result that mixed position into the size would not be 80 x 60.
    ui::UIView view({{5, 7}, {80, 60}});
    expectBoxOf(ImageHelper::imageFitInView(solid(400, 300), view), 80, 60);
    expectBoxOf(ImageHelper::imageFillView(solid(400, 300), view), 80, 60);
    expectBoxOf(ImageHelper::imageCenterInView(solid(400, 300), view), 80, 60);
}

TEST(ImageHelperTest, ViewSnapshotIsItsLayerInAFrameSizedBox) {
    ui::UIView view({{30, 40}, {20, 10}});
    view.setBackgroundColor(ui::UIColor::redColor());
    // The stripe covers columns 0 to 4 of the view's 20, so the snapshot must show subviews over
    // the background. The frame's origin (30, 40) must not shift the drawing, which starts at
    // pixel (0, 0).
    auto stripe = std::make_shared<ui::UIView>(ui::CGRect{{0, 0}, {5, 10}});
    stripe->setBackgroundColor(ui::UIColor::blueColor());
    view.addSubview(stripe);

    std::optional<Image> snapshot = ImageHelper::imageFromView(view);
    expectBoxOf(snapshot, 20, 10);
    EXPECT_EQ(pixel(snapshot, 0, 0), kBlue);
    EXPECT_EQ(pixel(snapshot, 4, 9), kBlue);
    EXPECT_EQ(pixel(snapshot, 5, 0), kRed);
    EXPECT_EQ(pixel(snapshot, 19, 9), kRed);
}

TEST(ImageHelperTest, UnrotatedImageStandsAsItsOrientationShowsIt) {
    // Six colours, so every turn and mirror shows.
    const Image stored = TestPictures::make(3, 2, [](int x, int y) { return Rgba{x * 100, y * 200, 50, 255}; });
    // The cast relies on the eight orientations being numbered 0 to 7.
    for (int value = 0; value < 8; ++value) {
        const auto orientation = static_cast<ImageOrientation>(value);
        const Image tagged = ImageHelper::imageWithOrientation(stored, orientation);
        // Tagging changes only the orientation; the pixels stay shared with the stored picture.
        EXPECT_EQ(tagged.sharedBitmap(), stored.sharedBitmap());
        EXPECT_EQ(tagged.orientation(), orientation);

        // Drawing applies the orientation tag, so this context ends up with the pixels that
        // unrotateImage has to store, obtained without calling it.
        std::unique_ptr<BitmapContext> expected = BitmapContext::create(tagged.size());
        expected->context().drawImageInRect(tagged, {{0, 0}, tagged.size()});
        const Image upright = *expected->image();

        std::optional<Image> unrotated = ImageHelper::unrotateImage(tagged);
        ASSERT_TRUE(unrotated) << value;
        EXPECT_EQ(unrotated->orientation(), ImageOrientation::Up);
        // The sizes must match before the loops below read both images at the same coordinates.
        ASSERT_EQ(unrotated->pixelWidth(), upright.pixelWidth()) << value;
        ASSERT_EQ(unrotated->pixelHeight(), upright.pixelHeight()) << value;
        for (int y = 0; y < upright.pixelHeight(); ++y) {
            for (int x = 0; x < upright.pixelWidth(); ++x) {
                EXPECT_EQ(TestPictures::pixelAt(*unrotated, x, y), TestPictures::pixelAt(upright, x, y))
                    << "orientation " << value << " at " << x << "," << y;
            }
        }
    }
    // The picture without a new tag comes back with its own bitmap, not a redrawn copy.
    EXPECT_EQ(ImageHelper::unrotateImage(stored)->sharedBitmap(), stored.sharedBitmap());
}

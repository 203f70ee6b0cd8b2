/*
 * Checks the shared cache of scaled copies through real drawing: pictures are drawn on small
 * canvases, then the pixels and the number of bytes kept are examined. A copy is made when a
 * shrunken picture is drawn a second time at a size, and drawing from it must match painting
 * without the cache. The cache outlives each test, so the fixture clears it before and after and
 * restores the byte limit.
 */
#include "platform/graphics/ScaledCopyCache.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/BitmapContext.h"
#include "support/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

// Copies start empty and at their usual bound in every test.
class ScaledCopyCacheTest : public ::testing::Test {
protected:
    ScaledCopyCache& copies = ScaledCopyCache::shared();
    const Image picture = TestPictures::photoLike(300, 200);

    void SetUp() override { copies.clear(); }
    void TearDown() override {
        copies.setByteLimit(ScaledCopyCache::kDefaultByteLimit);
        copies.clear();
    }

    // A canvas of 100 x 80 points with a pattern under the picture, which is
    // drawn `times` times.
    static std::shared_ptr<const Bitmap> drawn(const Image& image, CGRect rect, double scale, double alpha,
                                               int times) {
        auto canvas = BitmapContext::create({100, 80}, false, scale);
        // The pattern is enlarged to fill the canvas, and enlarged pictures are not copied, so it
        // adds nothing to the byte counts.
        canvas->context().drawImageInRect(TestPictures::photoLike(50, 40), {{0, 0}, {100, 80}});
        for (int draw = 0; draw < times; ++draw) {
            // Saving and restoring keeps the alpha from leaking into later draws. Translucent
            // draws build up, so two canvases can be compared only when drawn equally often.
            canvas->context().saveGState();
            canvas->context().setAlpha(alpha);
            canvas->context().drawImageInRect(image, rect);
            canvas->context().restoreGState();
        }
        return canvas->image()->sharedBitmap();
    }
    static bool samePixels(const Bitmap& a, const Bitmap& b) {
        if (a.width() != b.width() || a.height() != b.height()) return false;
        for (int y = 0; y < a.height(); ++y) {
            // Compares only the visible width of each row, since bytes up to the stride are not
            // part of the picture.
            if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 4) != 0) return false;
        }
        return true;
    }
};

TEST_F(ScaledCopyCacheTest, APictureDrawnAgainFromItsCopyLooksExactlyTheSame) {
    struct Case {
        const char* name;
        CGRect rect;
        double scale;
        double alpha;
        ImageOrientation orientation;
    };
    const Case cases[] = {
        {"whole points", {{10, 10}, {60, 40}}, 1, 1, ImageOrientation::Up},
        {"within a pixel", {{10.3, 7.6}, {45.5, 31.2}}, 1, 1, ImageOrientation::Up},
        {"half transparent", {{0, 0}, {60, 40}}, 1, 0.5, ImageOrientation::Up},
        {"turned", {{5, 5}, {40, 60}}, 1, 1, ImageOrientation::Left},
        {"two pixels a point", {{3.25, 4}, {70, 50}}, 2, 1, ImageOrientation::Up},
        {"partly outside", {{60, 50}, {60, 40}}, 1, 1, ImageOrientation::Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = picture.withOrientation(c.orientation);
        // With a limit of 0 no copy can be kept, so both draws are painted from the full picture
        // and serve as the reference.
        copies.setByteLimit(0);
        const auto painted = drawn(image, c.rect, c.scale, c.alpha, 2);
        copies.setByteLimit(ScaledCopyCache::kDefaultByteLimit);
        // The first of these draws is painted and the second makes the copy; the canvas drawn
        // afterwards takes both of its draws from that copy.
        const auto fromCopy = drawn(image, c.rect, c.scale, c.alpha, 2);
        EXPECT_GT(copies.byteCount(), 0u) << "the second draw made a copy";
        EXPECT_TRUE(samePixels(*painted, *drawn(image, c.rect, c.scale, c.alpha, 2)));
        EXPECT_TRUE(samePixels(*painted, *fromCopy));
        // Otherwise the byte count check of the next case could be met by a copy from this one.
        copies.clear();
    }
}

TEST_F(ScaledCopyCacheTest, CopiesAreMadeOnTheSecondDrawOfAShrunkenPictureOnly) {
    drawn(picture, {{0, 0}, {60, 40}}, 1, 1, 1);
    EXPECT_EQ(copies.byteCount(), 0u) << "drawn once";
    drawn(picture, {{0, 0}, {600, 400}}, 1, 1, 2);
    EXPECT_EQ(copies.byteCount(), 0u) << "enlarged";
    // This is the second draw at 60 x 40 although it is on another canvas, so the count belongs to
    // the picture and not to the canvas.
    drawn(picture, {{0, 0}, {60, 40}}, 1, 1, 1);
    EXPECT_EQ(copies.byteCount(), 60u * 40 * 4);
}

TEST_F(ScaledCopyCacheTest, CopiesStayWithinTheBoundAndGoWithTheirPicture) {
    copies.setByteLimit(2 * 60 * 40 * 4);
    {
        // The inner block ends this picture's life, and its copy has to go without any call to
        // clear.
        const Image other = TestPictures::photoLike(300, 200);
        drawn(other, {{0, 0}, {60, 40}}, 1, 1, 2);
        EXPECT_EQ(copies.byteCount(), 60u * 40 * 4);
    }
    EXPECT_EQ(copies.byteCount(), 0u) << "gone with the picture";

    // The limit is 19,200 bytes. The copies take 9,600, 9,440 and 9,280, so the third does not fit
    // beside both others; without the first the total is 18,720.
    for (CGFloat width : {60, 59, 58}) drawn(picture, {{0, 0}, {width, 40}}, 1, 1, 2);
    EXPECT_EQ(copies.byteCount(), (59u + 58u) * 40 * 4) << "the least recently drawn left first";
}

}  // namespace
}  // namespace velora::platform::graphics

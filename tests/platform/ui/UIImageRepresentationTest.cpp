/*
 * Encodes a generated 64 by 48 picture, decodes the bytes back and compares the result: PNG by its
 * pixels, JPEG by its size alone, since JPEG loses detail. A null picture gives no data, and three
 * bytes that form no image decode to null.
 */
#include "platform/ui/UIImageRepresentation.h"

#include <gtest/gtest.h>

#include "support/graphics/TestPictures.h"

using namespace velora::platform::ui;
using velora::testsupport::TestPictures;

TEST(UIImageRepresentationTest, RepresentationsDecodeBackIncludingTheLowestJpegQuality) {
    const UIImageRef picture = std::make_shared<const UIImage>(TestPictures::photoLike(64, 48));
    const auto png = UIImagePNGRepresentation(picture);
    ASSERT_TRUE(png);
    const UIImageRef fromPng = UIImage::imageWithData(*png);
    ASSERT_NE(fromPng, nullptr);
    EXPECT_GE(TestPictures::psnr(fromPng->CGImage(), picture->CGImage()), 99) << "PNG keeps every pixel";
    // Quality 0 is a valid setting and must still give decodable data.
    for (double quality : {0.0, 0.3, 1.0}) {
        const auto jpeg = UIImageJPEGRepresentation(picture, quality);
        ASSERT_TRUE(jpeg);
        const UIImageRef decoded = UIImage::imageWithData(*jpeg);
        ASSERT_NE(decoded, nullptr) << quality;
        EXPECT_EQ(decoded->size(), (CGSize{64, 48}));
    }
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr));
    EXPECT_EQ(UIImage::imageWithData({1, 2, 3}), nullptr);
}

/*
 * Checks how a photo is prepared for backup: the size of its cell thumbnail, whether it is
 * compressed, the extension taken from its address, and the set of files built from its bytes. The
 * first three are tried with plain values, the last with a real JPEG whose thumbnails are decoded
 * again.
 */
#include "Classes/session/backup/BackupPhotoFiles.h"

#include <gtest/gtest.h>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "support/stores/SamplePhotos.h"

using namespace velora::app;

namespace {

TEST(BackupPhotoFilesTest, TheCellThumbnailIsTheWidthInWholeStepsOf160) {
    // 3264 / 160 is 20.4, cut to k = 20, and both sides are divided by k: 163.2 x 122.4. The width
    // can therefore end up above 160.
    const auto wide = BackupPhotoFiles::cellSize(3264, 2448);
    EXPECT_NEAR(wide.width, 163.2, 1e-4);
    EXPECT_NEAR(wide.height, 122.4, 1e-4);
    const auto narrow = BackupPhotoFiles::cellSize(100, 50);
    EXPECT_EQ(narrow, (CGSize{100, 50})) << "narrower than 160 pixels: k = 1";
    EXPECT_EQ(BackupPhotoFiles::cellSize(320, 200), (CGSize{160, 100}));
}

TEST(BackupPhotoFilesTest, OnlyLargePngEncodingsWithPicType1AreCompressed) {
    // The limit itself counts as large, and type 0 is not compressed even far above it.
    EXPECT_FALSE(BackupPhotoFiles::isCompressed(1, 513023));
    EXPECT_TRUE(BackupPhotoFiles::isCompressed(1, 513024));
    EXPECT_FALSE(BackupPhotoFiles::isCompressed(0, 900000));
}

TEST(BackupPhotoFilesTest, TheExtensionComesFromTheLastExtMarkAsLettersAndDigits) {
    // Without an ext mark the result is "png". Dots and slashes are dropped rather than ending the
    // text, so "../../x" gives "x" and no path can reach a file name.
    const std::pair<const char*, const char*> cases[] = {
        {"assets-library://asset/asset.JPG?id=1&ext=JPG", "jpg"},
        {"assets-library://asset/asset.PNG?id=1&ext=PNG", "png"},
        {"assets-library://asset/asset?id=1", "png"},
        {"a?ext=GIF&ext=JPEG", "jpeg"},
        {"a?id=1&ext=../../x", "x"},
        {"a?id=1&ext=j/p/g", "jpg"},
    };
    for (const auto& [url, extension] : cases) EXPECT_EQ(BackupPhotoFiles::extensionOf(url), extension) << url;
}

TEST(BackupPhotoFilesTest, APhotoKeepsItsBytesAndGetsTwoJpegThumbnails) {
    const Bytes photo = velora::testsupport::jpegTakenAt("2013:06:10 12:00:00");
    const auto files = BackupPhotoFiles::make(photo, 0);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->photo, photo);
    for (const Bytes* thumbnail : {&files->thumbnail, &files->cell}) {
        ASSERT_TRUE(JpegCodec::matches(*thumbnail));
        const auto decoded = ImageDecoder::decode(*thumbnail);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.image->pixelWidth(), 16);
        EXPECT_EQ(decoded.image->pixelHeight(), 8);
    }
    EXPECT_EQ(BackupPhotoFiles::make(photo, 1)->photo, photo) << "a small photo stays as read";
    // Bytes that are no picture give no files at all, rather than a photo without thumbnails.
    EXPECT_FALSE(BackupPhotoFiles::make(Bytes{'n', 'o', 't'}, 0));
}

}  // namespace

/*
 * Checks how picture names are looked up in a folder, by trying file name endings in order of
 * preference, and how long found pictures are shared. The tests write PNGs whose pixel width tells
 * them apart, so the width that comes back shows which file, or which state of a file, was read.
 * Sharing lasts while someone holds the picture, or until the catalog is emptied.
 */
#include "platform/graphics/ImageCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/PngCodec.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::TempDirectory;
using testsupport::TestPictures;

class ImageCatalogTest : public ::testing::Test {
protected:
    TempDirectory folder;

    // `name` may contain folders, which are created first.
    void write(const std::string& name, int width) {
        const auto path = folder.path() / name;
        std::filesystem::create_directories(path.parent_path());
        TestPictures::writeFile(path, *PngCodec::encode(TestPictures::photoLike(width, 10)));
    }
};

TEST_F(ImageCatalogTest, PrefersTheScreensVariantAndTakesItsScale) {
    write("cancel.png", 10);
    write("cancel@2x.png", 20);
    write("plainOnly.png", 8);
    ImageCatalog retina(folder.path().string(), ImageCatalog::variantsForScale(2));
    const auto cancel = retina.imageNamed("cancel");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->scale(), 2.0);
    // The @2x file is 20 pixels wide, and scale 2 makes that 10 points.
    EXPECT_EQ(cancel->size().width, 10);
    // No @2x file exists for this name, so the lookup falls back to the plain one at scale 1.
    EXPECT_EQ(retina.imageNamed("plainOnly.png")->scale(), 1.0);
    EXPECT_FALSE(retina.imageNamed("missing"));

    ImageCatalog plain(folder.path().string(), ImageCatalog::variantsForScale(1));
    EXPECT_EQ(plain.imageNamed("cancel.png")->pixelWidth(), 10);
}

TEST_F(ImageCatalogTest, TallVariantFirstThenTheOthers) {
    write("bg-568h@2x.png", 30);
    write("bg.png", 10);
    ImageCatalog catalog(folder.path().string(), {"-568h@2x", "@2x", ""});
    EXPECT_EQ(catalog.candidatePaths("bg"),
              (std::vector<std::string>{folder / "bg-568h@2x.png", folder / "bg@2x.png", folder / "bg.png"}));
    EXPECT_EQ(catalog.imageNamed("bg")->pixelWidth(), 30);
}

TEST_F(ImageCatalogTest, SubFoldersResolveAndEscapingNamesFindNothing) {
    write("PbPhotoBrowser.bundle/images/next.png", 12);
    // The file really exists beside the folder, so the empty results below come from refusing the
    // name, not from a missing file.
    write("../outside.png", 12);
    ImageCatalog catalog(folder.path().string(), {""});
    EXPECT_TRUE(catalog.imageNamed("PbPhotoBrowser.bundle/images/next.png"));
    EXPECT_FALSE(catalog.imageNamed("../outside.png"));
    EXPECT_FALSE(catalog.imageNamed(folder.path().parent_path().string() + "/outside.png"));
    std::filesystem::remove(folder.path().parent_path() / "outside.png");
}

TEST_F(ImageCatalogTest, FoundPicturesAreSharedWhileHeldUntilRemoved) {
    write("icon.png", 10);
    write("sharp@2x.png", 10);
    ImageCatalog catalog(folder.path().string(), ImageCatalog::variantsForScale(2));
    // Held on purpose: with no holder, the 40-pixel file written below would be read instead.
    const auto first = catalog.imageNamed("icon");
    const auto sharp = catalog.imageNamed("sharp");
    write("icon.png", 40);
    EXPECT_EQ(catalog.imageNamed("icon")->sharedBitmap(), first->sharedBitmap());
    EXPECT_EQ(catalog.imageNamed("icon.png")->sharedBitmap(), first->sharedBitmap());
    EXPECT_EQ(catalog.imageNamed("sharp")->scale(), 2.0);
    // Forgets even pictures that are still held, so the new file is read although `first` is
    // alive.
    catalog.removeAllImages();
    EXPECT_EQ(catalog.imageNamed("icon")->pixelWidth(), 40);
}

// The pictures of a closed screen must not stay resident for the process.
TEST_F(ImageCatalogTest, PicturesNothingHoldsLeaveMemoryAndAreReadAgain) {
    write("background.png", 10);
    ImageCatalog catalog(folder.path().string(), {""});
    // The image is a temporary and gone after this statement, so the weak pointer could stay valid
    // only if the catalog itself kept the pixels.
    std::weak_ptr<const Bitmap> pixels = catalog.imageNamed("background")->sharedBitmap();
    EXPECT_TRUE(pixels.expired());
    write("background.png", 40);
    EXPECT_EQ(catalog.imageNamed("background")->pixelWidth(), 40);
}

}  // namespace
}  // namespace velora::platform::graphics

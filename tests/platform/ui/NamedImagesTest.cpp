/*
 * Checks how a picture name is turned into a file in the bundle's resource folder, and how long a
 * found picture is remembered. A test writes small one-colour PNG files into a temporary folder
 * that the shared ResourceBundle points at, then asks UIImage for them by name. The screen's scale
 * decides between a plain file and its @2x partner, so a test sets the scale before the lookup it
 * concerns. A memory warning posted through the notification centre makes a later lookup depend on
 * the disk again.
 */
#include "platform/ui/NamedImages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::platform::NotificationCenter;
using velora::testsupport::Rgba;
using velora::testsupport::TempDirectory;
using velora::testsupport::TestPictures;

namespace {

class NamedImagesTest : public ::testing::Test {
protected:
    // The bundle is shared by the whole process, so TearDown must point it back at the real
    // resources, or later tests would look in this test's folder.
    void SetUp() override { ResourceBundle::mainBundle().setResourcePath(folder.path().string()); }
    void TearDown() override { ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR); }

    // A picture of one colour, `side` pixels square.
    void write(const std::string& name, int side, Rgba colour) {
        // Names may contain folders, as in "PbPhotoBrowser.bundle/images/pb_close.png", and
        // writing the file needs them to exist first.
        std::filesystem::create_directories((folder.path() / name).parent_path());
        TestPictures::writeFile(folder.path() / name,
                                *PngCodec::encode(TestPictures::make(side, side, [colour](int, int) { return colour; })));
    }

    UIDriver driver;
    TempDirectory folder;
};

}  // namespace

TEST_F(NamedImagesTest, ScreenScalePicksTheVariant) {
    write("btn_ok.png", 20, {255, 0, 0, 255});
    write("btn_ok@2x.png", 40, {0, 0, 255, 255});
    write("only@2x.png", 40, {0, 255, 0, 255});

    // At scale 1 the 20 pixel file wins over the 40 pixel one, so the size is 20 points and the
    // scale 1.
    UIImageRef plain = UIImage::imageNamed("btn_ok");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->size(), (CGSize{20, 20}));
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->name(), "btn_ok");
    UIImageRef fallback = UIImage::imageNamed("only.png");
    ASSERT_NE(fallback, nullptr) << "the @2x file serves when no plain one exists";
    // The file is 40 pixels wide and counts as scale 2, so 40 / 2 = 20 points, even on a scale 1
    // screen.
    EXPECT_EQ(fallback->size(), (CGSize{20, 20}));

    UIScreen::mainScreen().setScale(2);
    // The plain picture is still held here, so this also shows that the earlier result is not
    // handed out after the scale changes. Blue tells the @2x file from the red plain one.
    UIImageRef sharp = UIImage::imageNamed("btn_ok.png");
    ASSERT_NE(sharp, nullptr);
    EXPECT_EQ(sharp->scale(), 2);
    EXPECT_EQ(sharp->size(), (CGSize{20, 20}));
    EXPECT_EQ(TestPictures::pixelAt(sharp->CGImage(), 0, 0), (Rgba{0, 0, 255, 255}));
}

TEST_F(NamedImagesTest, MissingNamesAndNamesOutsideTheFolderFindNothing) {
    write("PbPhotoBrowser.bundle/images/pb_close.png", 8, {0, 0, 0, 255});
    EXPECT_NE(UIImage::imageNamed("PbPhotoBrowser.bundle/images/pb_close.png"), nullptr);
    EXPECT_EQ(UIImage::imageNamed("photoDefault"), nullptr);
    EXPECT_EQ(UIImage::imageNamed(""), nullptr);
    EXPECT_EQ(UIImage::imageNamed("../outside"), nullptr);
}

TEST_F(NamedImagesTest, MemoryWarningForgetsFoundPictures) {
    write("icon.png", 10, {255, 0, 0, 255});
    const auto shown = UIImage::imageNamed("icon");
    ASSERT_NE(shown, nullptr);
    // With the file gone, a lookup can succeed only from what was remembered; `shown` keeps the
    // picture alive meanwhile.
    std::filesystem::remove(folder.path() / "icon.png");
    EXPECT_NE(UIImage::imageNamed("icon"), nullptr) << "shared while shown, until the memory warning";
    NotificationCenter::defaultCenter().post(UIApplication::kDidReceiveMemoryWarningNotification);
    EXPECT_EQ(UIImage::imageNamed("icon"), nullptr);
}

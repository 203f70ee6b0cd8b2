/*
 * Checks lookups of strings, files and pictures in the resource folder of the shared
 * ResourceBundle. Tests start from the real resources; those that need special content switch the
 * bundle to a temporary folder, and the fixture switches it back. Expected texts and picture sizes
 * therefore depend on the files shipped in VELORA_RESOURCES_DIR, and changing those files can
 * break tests here.
 */
#include "platform/ui/ResourceBundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/UIScreen.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform::ui;
using velora::testsupport::TempDirectory;

namespace {

class ResourceBundleTest : public ::testing::Test {
protected:
    velora::platform::ui::testing::UIDriver driver;
    ResourceBundle& bundle = ResourceBundle::mainBundle();

    // Set on the way in as well as out, so the result does not depend on where an earlier test
    // left the shared bundle.
    ResourceBundleTest() { bundle.setResourcePath(VELORA_RESOURCES_DIR); }
    ~ResourceBundleTest() override { bundle.setResourcePath(VELORA_RESOURCES_DIR); }
};

TEST_F(ResourceBundleTest, StringLookupFallsBackToTheKeyWhenATableHasNoEntry) {
    EXPECT_EQ(NSLocalizedStringFromTable("Cancel", "Language"), "取消");
    EXPECT_EQ(NSLocalizedStringFromTable("File Error", "Errors"), "文件错误");
    EXPECT_EQ(NSLocalizedString("Loading..."), "加载中...");
    // The key is itself the text to show, so the result is the same whether or not a table lists
    // it.
    EXPECT_EQ(NSLocalizedString("没有拍照功能!"), "没有拍照功能!");
    EXPECT_EQ(NSLocalizedStringFromTable("Nothing here", "Language"), "Nothing here");
    EXPECT_EQ(NSLocalizedStringFromTable("Nothing here", "NoSuchTable"), "Nothing here");
    // The order is the table's entry, then the default passed in, then the key.
    EXPECT_EQ(bundle.localizedStringForKey("Nothing here", "默认", "Language"), "默认") << "a default wins over the key";
}

TEST_F(ResourceBundleTest, TablesAreReadAgainFromANewFolder) {
    TempDirectory folder;
    std::ofstream(folder / "Language.strings")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Cancel</key><string>Abbrechen</string></dict></plist>";
    // This first lookup matters: it reads the old table, so the one after the switch proves that
    // old entries are dropped with the folder.
    EXPECT_EQ(NSLocalizedStringFromTable("Cancel", "Language"), "取消");
    bundle.setResourcePath(folder.path().string());
    EXPECT_EQ(NSLocalizedStringFromTable("Cancel", "Language"), "Abbrechen");
}

TEST_F(ResourceBundleTest, ResourcesAreFoundByNameAndTypeAndNeverOutsideTheFolder) {
    EXPECT_TRUE(bundle.pathForResource("photoDef", "png"));
    // A name that already ends in the type must not get it twice, as in "photoDef.png.png".
    EXPECT_TRUE(bundle.pathForResource("photoDef.png", "png"));
    EXPECT_TRUE(bundle.pathForResource("SinaMicroblog.bundle/images/close", "png"));
    EXPECT_FALSE(bundle.pathForResource("nothing", "png"));
    // The leading ".." would step out of the resource folder, so the lookup yields no path.
    EXPECT_FALSE(bundle.pathForResource("../CMakeLists", "txt"));
}

TEST_F(ResourceBundleTest, NamedPicturesCarryTheirSizeAndAMissingOneIsNull) {
    UIImageRef header = bundle.imageNamed("userinfo_header");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size(), (CGSize{1024, 78}));
    EXPECT_EQ(header->name(), "userinfo_header");
    EXPECT_NE(bundle.imageNamed("touxiang.png"), nullptr);
    EXPECT_EQ(bundle.imageNamed("photoDefaultNoSuchPicture"), nullptr);
}

TEST_F(ResourceBundleTest, DoubleDensityFileCountsAtScaleTwo) {
    TempDirectory folder;
    // The same picture under an @2x name: its 1024 by 78 pixels now count as 1024 / 2 = 512 by 78
    // / 2 = 39 points.
    std::filesystem::copy_file(std::string(VELORA_RESOURCES_DIR) + "/userinfo_header.png", folder / "head@2x.png");
    bundle.setResourcePath(folder.path().string());
    UIImageRef dense = bundle.imageNamed("head");
    ASSERT_NE(dense, nullptr);
    EXPECT_EQ(dense->scale(), 2);
    EXPECT_EQ(dense->size(), (CGSize{512, 39}));
}

}  // namespace

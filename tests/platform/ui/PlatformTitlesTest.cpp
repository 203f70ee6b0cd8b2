/*
 * Checks that the standard button titles come from the bundle's Language table when it has an
 * entry, and otherwise from built-in Chinese texts. The test writes a two-entry table into a
 * temporary folder, points the shared bundle at it, and reads titles directly, through bar button
 * items and from a back button on the screen.
 */
#include "platform/ui/PlatformTitles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::ui {
namespace {

using testsupport::TempDirectory;

class PlatformTitlesTest : public ::testing::Test {
protected:
    testing::UIDriver driver;
    ResourceBundle& bundle = ResourceBundle::mainBundle();

    // The destructor runs after the test body, whose local folder is gone by then, so the shared
    // bundle must not keep pointing there.
    ~PlatformTitlesTest() override { bundle.setResourcePath(VELORA_RESOURCES_DIR); }
};

TEST_F(PlatformTitlesTest, TitlesComeInChineseUnlessTheLanguageTableSaysOtherwise) {
    TempDirectory folder;
    // The stream is a temporary, closed at the end of this statement, so the table is complete on
    // disk before any lookup reads it.
    std::ofstream(folder / "Language.strings")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>Done</key><string>Done</string><key>Back</key><string>后退</string></dict></plist>";
    bundle.setResourcePath(folder.path().string());

    // Done and Back come from the table written above; the other eight have no entry there and
    // show the built-in texts.
    const std::pair<PlatformTitle, const char*> expected[] = {
        {PlatformTitle::Done, "Done"}, {PlatformTitle::Cancel, "取消"}, {PlatformTitle::Edit, "编辑"},
        {PlatformTitle::Back, "后退"}, {PlatformTitle::Delete, "删除"}, {PlatformTitle::Save, "存储"},
        {PlatformTitle::Undo, "撤销"}, {PlatformTitle::Redo, "重做"}, {PlatformTitle::Play, "播放"},
        {PlatformTitle::Pause, "暂停"},
    };
    for (const auto& [title, text] : expected) EXPECT_EQ(platformTitle(title), text);

    EXPECT_EQ(UIBarButtonItem::titleOfSystemItem(UIBarButtonSystemItem::Edit), "编辑");
    EXPECT_EQ(UIBarButtonItem::titleOfSystemItem(UIBarButtonSystemItem::Save), "存储");
    auto stack = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    // A back button needs a second screen on the stack. Neither controller has a title, so the
    // button falls back to the Back title, which is the table's "后退".
    stack->pushViewController(std::make_shared<UIViewController>(), false);
    driver.keyWindow()->setRootViewController(stack);
    driver.settle();
    EXPECT_NE(driver.viewWithText("后退"), nullptr) << "the back button under an untitled screen";
}

}  // namespace
}  // namespace velora::platform::ui

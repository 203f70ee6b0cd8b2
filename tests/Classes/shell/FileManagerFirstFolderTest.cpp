/*
 * Drives FileManagerFirstFolder over a loopback cloud service and checks what an already shown
 * level ends up listing when the tree is cached, when it still has to be fetched, and when the
 * service is stopped. SetUp shows a real level and then switches touches off, so a test can tell
 * whether opening the first folder, or the listing that follows, gives them back. Requests are
 * judged by the growth of sentCount since just before the call, so whatever was sent earlier does
 * not matter.
 */
#include "Classes/shell/FileManagerFirstFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/uikit/FirstWindow.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

// A top level of the file manager on the key window, touches held as the
// master list's row holds them; the top folder on the service holds "A".
class FileManagerFirstFolderTest : public testsupport::FileManagerLoopbackFixture {
protected:
    testsupport::ScreenDriver driver;
    std::shared_ptr<CloudManagerRootVC> level;
    FileManagerFirstFolder firstFolder;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        testsupport::MeantClipping::markFileManagerRows(driver.layoutCheck());
        testsupport::MeantClipping::markWidgets(driver.layoutCheck());
        cloud->store().createCatalog(cloud->store().topCatalogID(), "A");
        level = CloudManagerRootVC::create(true, false, "");
        auto navigation = std::make_shared<UINavigationController>(level);
        // The level draws its own bars over the whole height, as in the detail page.
        navigation->setNavigationBarHidden(true);
        UIApplication::sharedApplication().setStatusBarHidden(true);
        driver.keyWindow()->setRootViewController(navigation);
        driver.settle();
        // Done after the level has settled: a listing gives touches back, so one finishing during
        // the set-up would otherwise undo this.
        FirstWindow::takeTouches(false);
    }
    void TearDown() override {
        // Lets pending timers and animations run out while the level and its window still exist.
        driver.advance(2);
        // Touches and the status bar belong to the application, not to the level, so they would
        // stay changed for the tests that follow.
        FirstWindow::takeTouches(true);
        UIApplication::sharedApplication().setStatusBarHidden(false);
        driver.keyWindow()->setRootViewController(nullptr);
        level.reset();
        FileManagerLoopbackFixture::TearDown();
    }
    std::size_t sentCount() { return requestsTo(testserver::CloudService::kDevAppPrefix).size(); }
    bool takesTouches() const { return UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled(); }
};

TEST_F(FileManagerFirstFolderTest, ACachedTreeShowsItsFirstFolderAtOnce) {
    listTree({});
    // Counted after listTree, so the request that filled the cache is not part of the comparison.
    const std::size_t before = sentCount();
    firstFolder.open(level);
    EXPECT_EQ(firstFolder.level(), level);
    EXPECT_EQ(level->listView()->foldPathStr(), *tree.getFirstFoldPath());
    EXPECT_TRUE(takesTouches());
    idle();
    EXPECT_EQ(sentCount(), before) << "nothing asked of the service";
}

TEST_F(FileManagerFirstFolderTest, WithoutATreeItAsksForItThenForTheFirstFolder) {
    const std::size_t before = sentCount();
    firstFolder.open(level);
    EXPECT_NE(driver.viewWithText(CloudManagerRootVC::kLoading), nullptr);
    EXPECT_FALSE(takesTouches());
    idle();
    driver.settle();
    // The folder request can go out once the tree's reply has been handled, so a second round is
    // needed to collect its reply.
    idle();
    EXPECT_EQ(sentCount(), before + 2) << "the tree, then the first folder";
    ASSERT_TRUE(tree.getFirstFoldPath());
    EXPECT_EQ(level->listView()->foldPathStr(), *tree.getFirstFoldPath());
    EXPECT_TRUE(takesTouches()) << "the level's listing gave them back";

    // The tree's replies are heard once.
    NotificationCenter::defaultCenter().post(CloudRequestStyles::successName(CloudRequestStyles::kDropBoxStruct));
    idle();
    EXPECT_EQ(sentCount(), before + 2);
}

TEST_F(FileManagerFirstFolderTest, WithTheServiceDownItBrowsesOffline) {
    // The service stops after the level is on screen, so it is the tree request made by open that
    // fails.
    server.stop();
    firstFolder.open(level);
    idle();
    driver.settle();
    EXPECT_NE(driver.viewWithText(FileManagerFirstFolder::kOfflineBrowsing), nullptr);
    EXPECT_TRUE(takesTouches());
}

}  // namespace
}  // namespace velora::app

/*
 * Drives the cloud movie grid through a simulated screen against a loopback cloud store. Each test
 * seeds videos in the store, opens the controller inside a navigation controller and pumps a test
 * clock until the listing ends, because loading runs on the run loop and not inside the call. Taps
 * then go through the screen driver, and the results are read from the grid, the visible alerts
 * and the navigation stack. The helpers share one screen and one navigation controller, so open()
 * or openWithList() must run before a thumb can be looked up or tapped.
 */
#include "Classes/photos/movies/CloudMovieViewController.h"

#include <gtest/gtest.h>

#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"
#include "Classes/photos/movies/CloudVideoFile.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using testsupport::ClockedPump;

class CloudMovieViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    // Declared before the manager that is built over it, so reverse-order destruction drops the
    // manager first.
    std::unique_ptr<CiImageCache> cache;
    CiWebImageManagerRef manager;
    std::shared_ptr<CloudMovieViewController> screen;
    std::shared_ptr<UINavigationController> navigation;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markPhotoScreens(screenDriver.layoutCheck());
        cache = std::make_unique<CiImageCache>(folder / "ImageCache");
        manager = CiWebImageManager::create(*cache);
    }
    void TearDown() override {
        // Alerts and held downloads go first, then the window lets go of the navigation
        // controller, and the screen is released last. The base fixture is torn down after that,
        // since the screen works with its cloud and window.
        testsupport::dismissVisibleAlerts();
        cloud->releaseDownloads();
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        TransferScreenFixture::TearDown();
    }

    bool pump(const std::function<bool()>& done) { return ClockedPump::until(screenDriver, done); }
    // Returns the content ID the store gave the video, which lets a test find that video in the
    // list whatever its position.
    std::string seedVideo(const std::string& name, std::size_t size = 40'000) {
        return cloud->store().addContent(cloud->store().topCatalogID(), name, Bytes(size, 7)).value.contentID;
    }
    void open() {
        screen = std::make_shared<CloudMovieViewController>();
        screen->setImageManager(manager.get());
        navigation = std::make_shared<UINavigationController>(screen);
        screenDriver.keyWindow()->setRootViewController(navigation);
        screenDriver.settle();
    }
    // Waits for the progress overlay to go, the sign that the first listing has ended. The helper
    // has to return void because ASSERT_TRUE leaves a function with a plain return.
    void openWithList() {
        open();
        ASSERT_TRUE(pump([&] { return !screen->progressHUD(); }));
    }
    // Matches on the view's tag and not on its place in the list of thumb views. Gives null when
    // no view carries the tag, so a test asserts the result before relying on it.
    std::shared_ptr<PbThumbView> thumb(int index) {
        for (const auto& view : screen->scrollView()->thumbViews()) {
            if (view->tag() == index) return view;
        }
        return nullptr;
    }
    static std::string latestAlertMessage() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
};

TEST_F(CloudMovieViewControllerTest, TheListFillsTheGridAndAnEmptyOneShowsThePicture) {
    openWithList();
    EXPECT_FALSE(screen->defaultView()->isHidden()) << "nothing in the cloud";
    EXPECT_TRUE(UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled());

    seedVideo("first.mp4");
    seedVideo("second.mov");
    // The first listing ended before the two videos were seeded, so the grid learns of them
    // through this second load.
    screen->startLoading();
    ASSERT_TRUE(pump([&] { return !screen->isScrolling(); }));
    EXPECT_TRUE(screen->defaultView()->isHidden());
    ASSERT_EQ(screen->downloadArr()->size(), 2u);
    ASSERT_TRUE(thumb(1));
    EXPECT_TRUE(thumb(1)->hasPlayPic());
    EXPECT_EQ(thumb(0)->frame().origin.y, 11);
    EXPECT_FALSE(thumb(0)->nameLabel()->text().empty());
}

TEST_F(CloudMovieViewControllerTest, OfflineTheNoNetworkPictureShowsWithoutAnAlert) {
    network->setFlags(0);
    open();
    EXPECT_FALSE(screen->noNetView()->isHidden());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_EQ(screen->scrollView()->thumbViews().size(), 0u);
}

// A video on the device plays at once, even offline; another opens the
// loading screen over one download task, however often it is tapped.
TEST_F(CloudMovieViewControllerTest, ATapPlaysALocalVideoOrOpensTheLoadingScreenOverOneTask) {
    const std::string local = seedVideo("here.mp4");
    seedVideo("there.mp4", 163'840);
    openWithList();
    const auto path = cloudVideoFilePath(local);
    ASSERT_TRUE(path);
    testsupport::TestPictures::writeFile(*path, Bytes(100, 1));
    // The order of the list is not assumed. With two videos, a local one at 0 puts the remote one
    // at 1, and the other way round.
    const int localIndex = screen->downloadArr()->get(0).objectAs<ContentModel>()->contentID() == local ? 0 : 1;
    const int remoteIndex = 1 - localIndex;

    // With the network off, a player can appear only because the file written above is on the
    // device.
    network->setFlags(0);
    screenDriver.tap(*thumb(localIndex));
    EXPECT_TRUE(std::dynamic_pointer_cast<MPMoviePlayerViewController>(navigation->presentedViewController()));
    // The player has to be off the screen before the next tap can reach the grid.
    navigation->dismissModalViewControllerAnimated(false);
    screenDriver.advance(1);

    network->setFlags(platform::net::kReachabilityFlagReachable);
    // Stops the download after 16,384 of 163,840 bytes, a tenth, so the task is still unfinished
    // when the second tap comes. TearDown releases it.
    cloud->holdDownloadsAfter(16'384);
    screenDriver.tap(*thumb(remoteIndex));
    screenDriver.advance(1);
    auto loading = std::dynamic_pointer_cast<CloudMovieDownLoadPreVC>(navigation->topViewController());
    ASSERT_TRUE(loading);
    ASSERT_TRUE(pump([&] { return downloader.downloadTaskInfos().size() == 1; }));
    loading->clickBack();
    screenDriver.advance(1);
    screenDriver.tap(*thumb(remoteIndex));
    screenDriver.advance(1);
    // The local pointer keeps the first loading screen alive, so a new screen cannot reuse its
    // address and the comparison is sound.
    EXPECT_NE(navigation->topViewController(), loading);
    EXPECT_TRUE(std::dynamic_pointer_cast<CloudMovieDownLoadPreVC>(navigation->topViewController()));
    EXPECT_EQ(downloader.downloadTaskInfos().size(), 1u) << "no second task";
}

TEST_F(CloudMovieViewControllerTest, DownloadAndDeleteAskForASelectionAndDeleteOnlyWhenConfirmed) {
    seedVideo("a.mp4");
    seedVideo("b.mp4");
    openWithList();
    // Runs both toolbar actions with nothing selected. Dismissing the alert in each pass makes the
    // second pass read its own message and not the first one's.
    for (auto action : {&CloudMovieViewController::toolBarBtn1Action, &CloudMovieViewController::toolBarBtn2Action}) {
        ((*screen).*action)();
        EXPECT_EQ(latestAlertMessage(), CloudMovieViewController::kNothingSelectedText);
        testsupport::dismissVisibleAlerts();
    }

    screen->edit();
    // In edit mode a tap selects the video: its index goes into tagArr and nothing plays.
    screenDriver.tap(*thumb(0));
    ASSERT_EQ(screen->tagArr(), std::vector<int>{0});
    screen->toolBarBtn2Action();
    EXPECT_EQ(latestAlertMessage(), CloudMovieViewController::kConfirmDeleteText);
    screenDriver.pressAlertButton(CloudMovieViewController::kCancelTitle);
    EXPECT_EQ(screen->tagArr(), std::vector<int>{0});

    // Cancel kept the selection, so the delete can be asked for again without another tap.
    screen->toolBarBtn2Action();
    screenDriver.pressAlertButton(CloudMovieViewController::kOkTitle);
    EXPECT_TRUE(screen->tagArr().empty());
    // The selection is emptied as soon as OK is pressed, while the list shrinks from two to one
    // later, so this part needs the pump.
    ASSERT_TRUE(pump([&] { return screen->downloadArr()->size() == 1; }));
}

}  // namespace
}  // namespace velora::app

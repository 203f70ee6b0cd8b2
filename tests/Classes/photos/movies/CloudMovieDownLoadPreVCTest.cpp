/*
 * Follows a cloud video from the loading screen through its download to the player and back. The
 * fixture stores a clip in the test cloud and describes it in a content model; a test pushes the
 * loading screen for that model and then starts the download, which the cloud can hold part way.
 * The screen and the downloader share no direct call here: progress and completion reach the
 * screen as notifications, and it has to pick out those that belong to its own video.
 */
#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"

#include <gtest/gtest.h>

#include "Classes/photos/movies/CloudVideoFile.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/system/AudioFixtures.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

using testsupport::AudioFixtures;
using testsupport::ClockedPump;

// A playable clip padded to ten loopback pieces of 16 KiB, so that a hold
// after four pieces stands at 40 %.
constexpr std::int64_t kClipSize = 163'840;
// Four pieces of 16,384 bytes, and 65,536 / 163,840 = 0.4. It must stay a whole number of pieces
// for the progress to stop exactly there.
constexpr std::int64_t kHeldAt = 65'536;

class CloudMovieDownLoadPreVCTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<UIViewController> grid = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<ContentModel> video = std::make_shared<ContentModel>();
    std::string savedPath;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markPhotoScreens(screenDriver.layoutCheck());
        navigation = std::make_shared<UINavigationController>(grid);
        screenDriver.keyWindow()->setRootViewController(navigation);
        screenDriver.settle();

        AudioFixtures clips(folder.path());
        // The generated clip is filled up with zero bytes to a fixed size, so the share downloaded
        // at the hold does not depend on how large the encoder made it.
        Bytes clip = AudioFixtures::contents(clips.videoClip("clip.mp4", 2.0, 160, 90, 0));
        clip.resize(static_cast<std::size_t>(kClipSize), 0);
        // The store assigns the content id. The model, the saved path and the download task all
        // take this same id, which is what ties them together.
        const std::string id =
            cloud->store().addContent(cloud->store().topCatalogID(), "a long holiday film.mp4", clip).value.contentID;
        video->setContentID(id);
        video->setContentName("a long holiday film.mp4");
        video->setContentSize(std::to_string(kClipSize));
        savedPath = cloudVideoFilePath(id).value_or("");
    }
    void TearDown() override {
        // A transfer still held is let go first, so that it does not stand in the way of the
        // base's teardown.
        cloud->releaseDownloads();
        screenDriver.keyWindow()->setRootViewController(nullptr);
        TransferScreenFixture::TearDown();
    }

    bool pump(const std::function<bool()>& done) { return ClockedPump::until(screenDriver, done); }

    // As the video screen opens it: the push, then the download.
    std::shared_ptr<CloudMovieDownLoadPreVC> openLoadingScreen() {
        auto screen = std::make_shared<CloudMovieDownLoadPreVC>();
        screen->setMovieFileModel(video);
        navigation->pushViewController(screen, true);
        // The push is animated, and this second lets it finish before the screen is used.
        screenDriver.advance(1);
        return screen;
    }
    void startDownload() {
        // The assertion ends only this helper, not the calling test, so a refused task shows up as
        // a failure here and as a wait that runs out later.
        ASSERT_TRUE(downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
            savedPath, session.userID().value_or(""), *video->contentID(), kClipSize, UIImageRef(), 1)));
        downloader.download();
    }
};

TEST_F(CloudMovieDownLoadPreVCTest, TheBarFollowsThisVideoOnlyAndTheFinishedFilePlaysThenTheScreenGoes) {
    ASSERT_FALSE(savedPath.empty());
    cloud->holdDownloadsAfter(kHeldAt);
    auto screen = openLoadingScreen();
    startDownload();
    ASSERT_TRUE(pump([&] { return screen->movieDownLoadProgressView()->progress() >= 0.4f; }));
    // The wait accepts anything from 0.4 upwards. This line then shows that the bar stands at the
    // held position and has not run past it.
    EXPECT_FLOAT_EQ(screen->movieDownLoadProgressView()->progress(), 0.4f);
    EXPECT_EQ(screen->movieNameLbl()->text(), Common::getMovieNameByFullName("a long holiday film.mp4"));
    // The toolbar sits on the navigation controller's view and not on the screen's, so it would
    // outlive the screen unless removed. The end of this test checks that it is gone.
    EXPECT_EQ(screen->navToolbar()->superview(), navigation->view());
    EXPECT_EQ(screen->movieThumbImageView()->center().x, CloudMovieDownLoadPreVC::kThumbCenter.x);

    DownloadTask other("", "", kClipSize, nullptr, 1, "", std::nullopt);
    // Progress of 0.9 under another content id: had the screen taken it, the bar would jump from
    // 0.4 to 0.9.
    other.setContentID("another video");
    other.setProgressed(0.9f);
    NotificationCenter::defaultCenter().post(Downloader::kDownloadProgressNotification, &other);
    // The finished notice carries an array with the saved file's path in second place. This path
    // belongs to another video, so no player may open.
    const Array otherEnd{Value(1), Value(Paths::cachesDirectory() + "/another video.mov")};
    NotificationCenter::defaultCenter().post(Downloader::kDownloadSingleFinishedNotification, &otherEnd);
    screenDriver.settle();
    EXPECT_FLOAT_EQ(screen->movieDownLoadProgressView()->progress(), 0.4f);
    EXPECT_FALSE(screen->presentedViewController());

    cloud->releaseDownloads();
    ASSERT_TRUE(pump([&] { return screen->presentedViewController() != nullptr; }));
    auto player = std::dynamic_pointer_cast<MPMoviePlayerViewController>(screen->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->moviePlayer()->contentURL().path(), savedPath);
    EXPECT_TRUE(player->view()->window()) << "presented without animation";

    // Closing the player has to take the loading screen away as well, so the wait asks for both:
    // the grid on top and nothing presented any more.
    screenDriver.tap(*player->doneButton());
    ASSERT_TRUE(pump([&] { return navigation->topViewController() == grid && !screen->presentedViewController(); }));
    EXPECT_FALSE(screen->navToolbar()->superview());
    EXPECT_TRUE(grid->view()->window()) << "the grid shows again";
}

// Back leaves the download running; the next tap opens a new screen that
// follows the same task.
TEST_F(CloudMovieDownLoadPreVCTest, BackKeepsTheTaskAndANewScreenFollowsIt) {
    cloud->holdDownloadsAfter(kHeldAt);
    auto first = openLoadingScreen();
    startDownload();
    ASSERT_TRUE(pump([&] { return first->movieDownLoadProgressView()->progress() >= 0.4f; }));
    first->clickBack();
    screenDriver.advance(1);
    EXPECT_EQ(navigation->topViewController(), grid);
    // Going back removes the screen but not the task, so the second screen can follow the download
    // without starting another.
    ASSERT_EQ(downloader.downloadTaskInfos().size(), 1u);

    auto second = openLoadingScreen();
    cloud->releaseDownloads();
    ASSERT_TRUE(pump([&] { return second->presentedViewController() != nullptr; }));
    // The test still holds the first screen, so it is alive when the file is finished. Having been
    // left, it must not present a player of its own.
    EXPECT_FALSE(first->presentedViewController());
}

TEST_F(CloudMovieDownLoadPreVCTest, WithoutANetworkTheTitleSaysTheVideoCannotLoad) {
    auto screen = openLoadingScreen();
    // The flags change before the notice is posted, since the notice carries no state and the
    // screen has to look the network up when it arrives.
    network->setFlags(0);
    NotificationCenter::defaultCenter().post("NetworkReachabilityChangedNotification");
    EXPECT_EQ(screen->title(), CloudMovieDownLoadPreVC::kOfflineTitle);
    // With the network back the loading title must return, so the offline title is not final.
    network->setFlags(platform::net::kReachabilityFlagReachable);
    NotificationCenter::defaultCenter().post("NetworkReachabilityChangedNotification");
    EXPECT_EQ(screen->title(), CloudMovieDownLoadPreVC::kLoadingTitle);
}

}  // namespace
}  // namespace velora::app

/*
 * Runs a folder level inside a navigation stack against a loopback cloud service, with a simulated
 * screen, a clock moved by hand and network flags a test can set. SetUp fills a small disk, lists
 * folder A into the tree and shows it. The tests then call the level's list callbacks directly, or
 * post reply notifications, and check the requests sent, the notices shown and the controllers
 * pushed or presented. Replies are waited for with idle, while animations and notices need the
 * clock to advance, so many tests do the first and then the second.
 */
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/photos/browser/PbPhotoScrollViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using S = CloudRequestStyles;

// Takes the place of a real stream player: it keeps the address it was made for and counts its
// starts, so the music test needs neither sound nor a connection.
class CountingStreamPlayer : public AudioStreamPlayer {
public:
    explicit CountingStreamPlayer(std::string url) : url(std::move(url)) {}
    void start() override { ++starts; }
    void stop() override {}
    std::string url;
    int starts = 0;
};

// The top folder holds "A"; A holds the folder "Sub", the pictures
// "a.jpg", "b.jpg", "c.jpg", the songs "one.mp3" and "two.mp3" and the
// video "clip.mp4".
class CloudManagerRootVCTest : public testsupport::FileManagerLoopbackFixture {
protected:
    testsupport::ScreenDriver driver;
    // Flags of 0 mean no connection; tests set them to go offline while the loopback service is
    // still running.
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    std::shared_ptr<UINavigationController> navigation;
    // The first level of the stack. It stays at the bottom while other levels are pushed over it,
    // so tests compare shown() with it to see whether a push or a return took place.
    std::shared_ptr<CloudManagerRootVC> top;
    std::string a, sub;

    void SetUp() override {
        // The base fixture comes first, because the cloud and the tree used below belong to it.
        FileManagerLoopbackFixture::SetUp();
        testsupport::MeantClipping::markFileManagerRows(driver.layoutCheck());
        testsupport::MeantClipping::markWidgets(driver.layoutCheck());
        testsupport::MeantClipping::markMovePicker(driver.layoutCheck());
        auto& disk = cloud->store();
        a = disk.createCatalog(disk.topCatalogID(), "A").value.catalogID;
        sub = disk.createCatalog(a, "Sub").value.catalogID;
        disk.addContent(sub, "inside.txt", Bytes{9});
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "one.mp3", "two.mp3", "clip.mp4"}) {
            disk.addContent(a, name, Bytes{1, 2});
        }
        // Only A is listed. The tree therefore knows Sub as an entry of A but not the file inside
        // it, and the first opening of Sub has to ask the service.
        listTree({a});
        // The path is read without a check, so A must already be in the tree; this line cannot
        // move above the listing.
        top = CloudManagerRootVC::create(false, false, *tree.getAbsolutePathByFoldID(a));
        navigation = std::make_shared<UINavigationController>(top);
        // The levels draw their own bars, as in the application's detail page.
        navigation->setNavigationBarHidden(true);
        // A level is 768 points high, the whole height of the detail page.
        UIApplication::sharedApplication().setStatusBarHidden(true);
        driver.keyWindow()->setRootViewController(navigation);
        driver.settle();
    }
    void TearDown() override {
        // A notice hides after a delay on the clock: no hide is left for the next test.
        driver.advance(2);
        // The status bar, the player maker, the player slots and the mail switch are shared by the
        // whole process, so each is put back whichever test ran. The controllers are released
        // before the base fixture is torn down.
        UIApplication::sharedApplication().setStatusBarHidden(false);
        AudioStreamPlayer::installMaker(nullptr);
        MusicPlayerSlots::stopAndClearAll();
        MFMailComposeViewController::setCanSendMail(true);
        navigation.reset();
        top.reset();
        FileManagerLoopbackFixture::TearDown();
    }

    // Tests compare the count before and after an action, because requests made earlier in the
    // test are counted too.
    std::size_t sentCount() { return requestsTo(testserver::CloudService::kDevAppPrefix).size(); }
    // Gives null when the controller on top is not a folder level, for example while the document
    // viewer is open.
    std::shared_ptr<CloudManagerRootVC> shown() {
        return std::dynamic_pointer_cast<CloudManagerRootVC>(navigation->topViewController());
    }
    // Searches the folder that the first level shows at the moment and returns the model itself,
    // not a copy, so a changed address reaches the level. Callers use the result unchecked, so the
    // name must be in that folder.
    CloudFileModelRef fileNamed(const std::string& name) {
        for (const auto& file : top->listView()->foldModel()->subFileArray()) {
            if (file->fileWebNameString() == name) return file;
        }
        return nullptr;
    }
    // The position counts files only, so the folder Sub does not shift it. An unknown name gives
    // -1.
    int indexOf(const std::string& name) {
        const auto& files = top->listView()->foldModel()->subFileArray();
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i]->fileWebNameString() == name) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(CloudManagerRootVCTest, ASubFolderLoadsOnceOnlineAndDrawsFromTheCacheAfterwards) {
    // Paths are built from catalog IDs, not from names: A's own path, a slash and the ID of Sub.
    const std::string path = *tree.getAbsolutePathByFoldID(a) + "/" + sub;
    std::size_t before = sentCount();
    top->CloudFileFoldManagerVClickGotoNextFold(*top->listView(), path);
    EXPECT_NE(driver.viewWithText("加载中..."), nullptr);
    idle();
    driver.advance(1);
    auto level = shown();
    ASSERT_NE(level, top);
    EXPECT_EQ(sentCount(), before + 1);
    EXPECT_EQ(level->listView()->titleLabel()->text(), "Sub");
    EXPECT_EQ(level->listView()->foldModel()->subFileArray().size(), 1u);
    EXPECT_EQ(driver.viewWithText("加载中..."), nullptr) << "the level's own reply hid it";

    driver.tap(*level->listView()->backButton());
    driver.advance(1);
    EXPECT_EQ(shown(), top);
    // Sub was listed by the first visit, so with the network off it must open with no request and
    // still show its one file.
    network->setFlags(0);
    before = sentCount();
    top->CloudFileFoldManagerVClickGotoNextFold(*top->listView(), path);
    driver.advance(1);
    EXPECT_EQ(sentCount(), before);
    EXPECT_EQ(shown()->listView()->foldModel()->subFileArray().size(), 1u) << "offline from the cache";
}

// A pull at a top level: the stack's first level reloads the tree, goes to
// the first folder and lists it, and the stack goes back to that level.
// Without the tree, the cached one stays on show, offline.
TEST_F(CloudManagerRootVCTest, ReloadingTheTreeListsTheFirstFolderOrBrowsesOffline) {
    const std::string firstPath = *tree.getFirstFoldPath();
    const std::string aPath = *tree.getAbsolutePathByFoldID(a);
    // One busy answer is enough to make the tree reload fail, which leaves the cached tree in use.
    cloud->setBusyNext(1);
    top->CloudFileFoldManagerVReloadData(*top->listView(), true);
    idle();
    EXPECT_NE(driver.viewWithText(CloudManagerRootVC::kOfflineBrowsing), nullptr);
    EXPECT_EQ(top->listView()->foldPathStr(), firstPath);
    ASSERT_NE(top->listView()->foldModel(), nullptr);
    const auto& cached = top->listView()->foldModel()->subFoldArray();
    EXPECT_TRUE(std::any_of(cached.begin(), cached.end(), [](const auto& folder) { return folder->foldNameString() == "A"; }));
    // Each cached folder needs a section of its own, so there cannot be fewer sections than
    // folders.
    EXPECT_GE(top->listView()->tableView()->numberOfSections(), static_cast<int>(cached.size()));
    driver.advance(2);

    // The file is added on the service alone. Finding it in the tree at the end proves that the
    // first folder was really listed again and not drawn from the cache.
    const std::string fresh = cloud->store().addContent(cloud->store().topCatalogID(), "fresh.txt", Bytes{1}).value.contentID;
    // The failed reload left the first level at the first folder, so it is put back to A before
    // Sub is opened from it.
    top->resetFoldPathStr(aPath);
    top->CloudFileFoldManagerVClickGotoNextFold(*top->listView(), aPath + "/" + sub);
    idle();
    driver.advance(1);
    const auto level = shown();
    ASSERT_NE(level, top);
    // The reload is asked of the pushed level, but it is the first level that must do the work and
    // come back on show.
    level->CloudFileFoldManagerVReloadData(*level->listView(), true);
    idle();
    driver.advance(1);
    EXPECT_EQ(shown(), top) << "back at the first level";
    EXPECT_EQ(top->listView()->foldPathStr(), firstPath);
    EXPECT_NE(tree.getFileModelByFildPath(firstPath + "/" + fresh), nullptr) << "the first folder listed again";
}

// With the service down, a folder opened with entries in the cached tree
// shows them and says it is browsed offline; one the tree holds nothing of
// says the listing failed.
TEST_F(CloudManagerRootVCTest, AFolderOpenedWithoutAnAnswerShowsWhatTheTreeHolds) {
    const std::string aPath = *tree.getAbsolutePathByFoldID(a);
    // With the flag cleared, A counts as never loaded although its entries are still in the tree,
    // so opening it tries the stopped service before it falls back on them.
    folderOf(a)->setIsHaveEverLoadData(false);
    top->resetFoldPathStr(*tree.getFirstFoldPath());
    server.stop();
    top->CloudFileFoldManagerVClickGotoNextFold(*top->listView(), aPath);
    idle();
    driver.advance(0.5);
    auto level = shown();
    ASSERT_NE(level, top);
    EXPECT_NE(driver.viewWithText(CloudManagerRootVC::kOfflineBrowsing), nullptr);
    EXPECT_EQ(driver.viewWithText("操作失败!"), nullptr);
    EXPECT_EQ(level->listView()->tableView()->numberOfSections(), 7) << "Sub and the six files, no more row";
    // The offline notice has to go before the next folder is opened, so that the notice found
    // there is a new one.
    driver.advance(2);

    level->CloudFileFoldManagerVClickGotoNextFold(*level->listView(), aPath + "/" + sub);
    idle();
    driver.advance(0.5);
    EXPECT_NE(driver.viewWithText("操作失败!"), nullptr);
    // Sub's contents were never listed, so there is nothing to fall back on and the table stays
    // empty.
    EXPECT_EQ(shown()->listView()->tableView()->numberOfSections(), 0);
}

TEST_F(CloudManagerRootVCTest, OnlyTheShownLevelAnswersRepliesAndStarMessagesFollowTheRequest) {
    auto& center = NotificationCenter::defaultCenter();
    // Starring and unstarring end in the same notification. The level tells them apart by the
    // value given beforehand: 2 leads to the unstarred text, 1 to the starred one.
    top->CloudFileFoldManagerVIsCancelSign(2);
    center.post(S::successName(S::kSignFile));
    EXPECT_NE(driver.viewWithText("取消标星成功"), nullptr);
    driver.advance(2);
    top->CloudFileFoldManagerVIsCancelSign(1);
    center.post(S::successName(S::kSignFile));
    EXPECT_NE(driver.viewWithText("标星成功"), nullptr);
    driver.advance(2);

    top->CloudFileFoldManagerVClickGotoNextFold(*top->listView(), *tree.getAbsolutePathByFoldID(a) + "/" + sub);
    idle();
    driver.advance(1);
    ASSERT_NE(shown(), top);
    // The flag is set by hand as a marker. If it is still true after the reply, the covered level
    // did not act on it.
    top->listView()->setIsLoadingNextData(true);
    center.post(S::successName(S::kGetMoreFoldStruct));
    EXPECT_TRUE(top->listView()->isLoadingNextData()) << "a covered level ignores replies";
    center.post(S::successName(S::kCreateFold));
    EXPECT_NE(driver.viewWithText("创建文件夹成功"), nullptr) << "the shown level says it";
}

TEST_F(CloudManagerRootVCTest, TwoStarredRepliesEndACycleAndAFailureDoesNotCount) {
    auto& center = NotificationCenter::defaultCenter();
    // The counter goes 1, 0 for the first pair. In the second, it goes to 1, stays at 1 through
    // the failure, and returns to 0 with the next success.
    center.post(S::successName(S::kGetSignFile));
    EXPECT_EQ(top->signFoldReplies(), 1);
    center.post(S::successName(S::kGetSignFile));
    EXPECT_EQ(top->signFoldReplies(), 0);
    center.post(S::successName(S::kGetSignFile));
    center.post(S::failName(S::kGetSignFile));
    EXPECT_EQ(top->signFoldReplies(), 1);
    center.post(S::successName(S::kGetSignFile));
    EXPECT_EQ(top->signFoldReplies(), 0);
}

TEST_F(CloudManagerRootVCTest, MailOpensTheComposerOrSaysWhyNot) {
    MFMailComposeViewController::setCanSendMail(false);
    top->CloudFileFoldManagerVGotoSendOutLineMail(*top->listView(), "link text");
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->title(), "错误提示");
    driver.pressAlertButton("确定");

    MFMailComposeViewController::setCanSendMail(true);
    top->CloudFileFoldManagerVGotoSendOutLineMail(*top->listView(), "link text");
    driver.settle();
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(top->presentedViewController());
    ASSERT_NE(composer, nullptr);
    // The result is handed over as the composer would do it; the level itself must then dismiss
    // the composer it presented.
    top->mailComposeControllerDidFinishWithResult(*composer, MFMailComposeResult::Cancelled, nullptr);
    driver.settle();
    EXPECT_EQ(top->presentedViewController(), nullptr);
}

TEST_F(CloudManagerRootVCTest, TheMovePopoverOpensAtTheTopFolderAndCancelKeepsTheList) {
    top->CloudFileFoldManagerVMoveFileFold(*top->listView(), {fileNamed("a.jpg")->fileIDString()}, {}, 0,
                                          {{300, 380}, {1, 1}});
    driver.settle();
    ASSERT_NE(top->movePopover(), nullptr);
    EXPECT_TRUE(top->movePopover()->isPopoverVisible());
    EXPECT_NE(driver.viewWithText("云端文件"), nullptr);
    // A tap outside is the cancel. The level must let go of its popover as well as hide it, so the
    // pointer is checked for null.
    driver.dismissPopoverByTappingOutside(*top->movePopover());
    EXPECT_EQ(top->movePopover(), nullptr);
}

TEST_F(CloudManagerRootVCTest, PicturesOpenInThePagerAtTheTappedOne) {
    // The pager's pages keep their height under its bars: its own layout,
    // which its tests check.
    driver.layoutCheck().markMeantToClipWhere([this](const UIView& view) {
        // The rule is asked on other screens too, so it first makes sure that something is
        // presented and its view is loaded. The first level can be null here, because TearDown
        // releases it while the driver still exists.
        const auto pager = top ? top->presentedViewController() : nullptr;
        return pager && pager->isViewLoaded() && pager->view().get() == &view;
    });
    // Opens the pager for a file, reads its index and closes it again, restoring the hidden status
    // bar so that the helper can run twice in one test. It gives -1 when no pager came up, which
    // keeps that case apart from index 0.
    auto pagerIndex = [&](const CloudFileModelRef& tapped) {
        // The pager is laid out under the status bar.
        UIApplication::sharedApplication().setStatusBarHidden(false);
        top->CloudFileFoldManagerVShowBigImage(*top->listView(), tapped);
        driver.settle();
        auto shownNavigation = std::dynamic_pointer_cast<UINavigationController>(top->presentedViewController());
        auto pager = std::dynamic_pointer_cast<PbPhotoScrollViewController>(
            shownNavigation ? shownNavigation->topViewController() : nullptr);
        const int index = pager ? pager->currentIndex() : -1;
        UIApplication::sharedApplication().setStatusBarHidden(true);
        top->dismissModalViewControllerAnimated(false);
        driver.settle();
        return index;
    };
    const auto& files = top->listView()->foldModel()->subFileArray();
    std::vector<std::string> pictures;
    for (const auto& file : files) {
        // Style "1" picks out the pictures. The pager counts among these alone, so the second of
        // the three must open at 1 whatever its place among the six files.
        if (file->fileStyleString() == "1") pictures.push_back(file->fileWebNameString());
    }
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pagerIndex(fileNamed(pictures[1])), 1);
    // A copy with an ID that the folder does not hold must still open the pager, at the first
    // picture.
    auto stranger = std::make_shared<CloudFileModel>(*fileNamed("a.jpg"));
    stranger->setFileIDString("unknown");
    EXPECT_EQ(pagerIndex(stranger), 0);
}

TEST_F(CloudManagerRootVCTest, TwoQuickMusicTapsStartOneStreamForTheSecond) {
    std::vector<std::shared_ptr<CountingStreamPlayer>> made;
    AudioStreamPlayer::installMaker([&](const Url& url) {
        // Each player asked for is kept, so the size of the list is the number of streams made,
        // including any that were never started.
        made.push_back(std::make_shared<CountingStreamPlayer>(url.absoluteString()));
        return made.back();
    });
    auto folderShown = top->listView()->foldModel();
    fileNamed("one.mp3")->setFilePresentURL("http://music.test/one.mp3");
    fileNamed("two.mp3")->setFilePresentURL("http://music.test/two.mp3");
    auto icon = [] { return std::make_shared<UIImageView>(CGRect{{50, 100}, {44, 44}}); };
    top->CloudFileFoldManagerVGotoPlayMusic(*top->listView(), folderShown, indexOf("one.mp3"), icon(), {{50, 100}, {44, 44}});
    // Half a second later the first icon is still on its way, so the second tap brings the number
    // in flight to 2.
    driver.advance(0.5);
    top->CloudFileFoldManagerVGotoPlayMusic(*top->listView(), folderShown, indexOf("two.mp3"), icon(), {{50, 150}, {44, 44}});
    EXPECT_EQ(top->musicIconsInFlight(), 2);
    driver.advance(2);
    EXPECT_EQ(top->musicIconsInFlight(), 0);
    // A player made at the moment of the tap would have left one.mp3 in the list as well. Only the
    // later tap may lead to a stream, and it starts exactly once.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->url, "http://music.test/two.mp3");
    EXPECT_EQ(made[0]->starts, 1);
    EXPECT_EQ(AppContextManagement::shareAppContextManagement().playMusicNmae(), "two.mp3");

    // The refusal comes at once: the notice is up and no icon is in flight, with no advance of the
    // clock in between.
    fileNamed("one.mp3")->setFilePresentURL("file:///etc/passwd");
    top->CloudFileFoldManagerVGotoPlayMusic(*top->listView(), folderShown, indexOf("one.mp3"), icon(), {});
    EXPECT_NE(driver.viewWithText("音乐文件播放失败"), nullptr) << "only web addresses are streamed";
    EXPECT_EQ(top->musicIconsInFlight(), 0);
}

TEST_F(CloudManagerRootVCTest, AVideoWithALocalCopyPlaysOfflineAndWithoutOneSaysSo) {
    network->setFlags(0);
    const auto video = fileNamed("clip.mp4");
    top->CloudFileFoldManagerVClickMovieCell(*top->listView(), video);
    EXPECT_NE(driver.viewWithText("本地没该视频缓存，请先确保网络畅通"), nullptr);
    const auto path = *tree.getLocalFilePathOfFileModel(*video);
    // The file is written where the tree expects the local copy, and that alone turns the same
    // call from a notice into a player. Its contents are no real video, as only the presented
    // controller is checked.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "movie";
    top->CloudFileFoldManagerVClickMovieCell(*top->listView(), video);
    driver.settle();
    EXPECT_NE(std::dynamic_pointer_cast<MPMoviePlayerViewController>(top->presentedViewController()), nullptr);
}

// A document opens in the viewer from its local copy when there is one,
// else from its address.
TEST_F(CloudManagerRootVCTest, DocumentsOpenInTheViewerFromTheLocalCopyFirst) {
    // This document is built by hand and is not in folder A, so its address and name are just what
    // the test sets.
    auto document = std::make_shared<CloudFileModel>();
    document->setFileWebNameString("notes.txt");
    document->setFileStyleString("5");
    document->setFilePresentURL("http://127.0.0.1:9/notes.txt");
    // Opens the document and pops the viewer again, so the second opening starts from the folder
    // level too. The returned pointer keeps the viewer alive for the checks, and is null if no
    // viewer was pushed.
    const auto opened = [&] {
        top->CloudFileFoldManagerVClickDocCell(*top->listView(), document);
        driver.advance(1);
        auto viewer = std::dynamic_pointer_cast<DocDetailViewController>(navigation->topViewController());
        if (viewer) navigation->popViewControllerAnimated(false);
        driver.settle();
        return viewer;
    };
    auto viewer = opened();
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewer->isLocalFile());
    EXPECT_EQ(viewer->docURL(), "http://127.0.0.1:9/notes.txt");
    // That address does not answer: the viewer says so in its title.
    EXPECT_EQ(viewer->title(), DocDetailViewController::kFailedTitle);

    const auto path = *tree.getLocalFilePathOfFileModel(*document);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The new local file is the only change between the two openings, so the viewer's move from
    // the address to the path must come from it.
    std::ofstream(path) << "local words";
    viewer = opened();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isLocalFile());
    EXPECT_EQ(viewer->docURL(), path);
    EXPECT_EQ(viewer->title(), "notes.txt");
}

}  // namespace
}  // namespace velora::app

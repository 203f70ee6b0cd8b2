/*
 * Tests how MasterListUploads turns the upload choices, which arrive as notifications, into
 * pickers, stored copies and queued uploads. The fixture stands in for the master list: its hooks
 * count the calls made back to the list, and a loopback service receives what is really uploaded.
 * A test posts a choice, hands the resulting picker a photo or movie, pumps the run loop until
 * saving or copying ends, and then looks at the files, the upload queues and the counters. Network
 * flags decide whether a task stays in the offline queue or goes on to the service.
 */
#include "Classes/shell/MasterListUploads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/photos/picker/TakePhotoUploadViewController.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/picker/PLCropOverlayBottomBar.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/stores/LibraryImage.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/system/AudioFixtures.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

namespace fs = std::filesystem;
using SourceType = UIImagePickerController::SourceType;

class MasterListUploadsTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<UIViewController> masterList = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<MasterListUploads> uploads;
    int choiceDismissals = 0;
    int transferManagerOpenings = 0;
    int transferRowPresses = 0;
    // Both queues added up at the moment the transfer manager opens; comparing it with the later
    // queue shows which of the two came first.
    std::size_t queuedWhenTransferManagerOpened = 0;
    std::unique_ptr<testsupport::AudioFixtures> movies;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        // A master list an earlier test built would answer these notifications too.
        RootViewController::releaseShared();
        fs::create_directories(folder / "movies");
        fs::create_directories(Paths::documentsDirectory());
        movies = std::make_unique<testsupport::AudioFixtures>(folder / "movies");
        // The top folder already exists on the service, so an upload sent to either catalog has a
        // real destination.
        session.setVideoCatalogID(cloud->store().topCatalogID());
        session.setPhotoCatalogID(cloud->store().topCatalogID());
        navigation = std::make_shared<UINavigationController>(masterList);
        screenDriver.keyWindow()->setRootViewController(navigation);
        MasterListUploads::Hooks hooks;
        hooks.masterList = masterList;
        hooks.modalPresenter = navigation;
        // The hooks capture the fixture by pointer, so they must not be called after it is gone;
        // TearDown drops the uploads object first.
        hooks.dismissUploadChoicePopover = [this] { ++choiceDismissals; };
        hooks.rootPushToProgressView = [this] {
            ++transferManagerOpenings;
            queuedWhenTransferManagerOpened = uploader.uploadInfos().size() + uploader.offlineUploadInfo().size();
        };
        hooks.pressTransferRow = [this] { ++transferRowPresses; };
        uploads = MasterListUploads::make(std::move(hooks));
        // Without this the posted choices reach nobody and the counters stay at zero.
        uploads->observeUploadChoices();
        screenDriver.settle();
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        // Availability is static and outlives the test. No camera but a photo library is the state
        // the other tests start from.
        UIImagePickerController::setSourceTypeAvailable(SourceType::Camera, false);
        UIImagePickerController::setSourceTypeAvailable(SourceType::PhotoLibrary, true);
        // Released ahead of the navigation controller it presents on and of the base fixture,
        // whose uploader the hooks read.
        uploads.reset();
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        TransferScreenFixture::TearDown();
    }

    static void post(const std::string& name) { NotificationCenter::defaultCenter().post(name); }
    // Gives null for no alert and also for several, so an ASSERT on the result checks that exactly
    // one is visible.
    static std::shared_ptr<UIAlertView> onlyAlert() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.size() == 1 ? alerts.front() : nullptr;
    }
    // The file is named by width alone: a second photo of the same width in one test would
    // overwrite the first, whatever its height.
    std::string photoFile(int width, int height) {
        const auto bytes = graphics::JpegCodec::encode(testsupport::TestPictures::photoLike(width, height), 0.9);
        const fs::path path = folder.path() / "movies" / ("shot" + std::to_string(width) + ".jpg");
        testsupport::TestPictures::writeFile(path, *bytes);
        return path.string();
    }
    // The fixed seed gives the same bytes on each run, and random content makes a lost, repeated
    // or shifted chunk show up when copy and source are compared. The bytes are no playable movie,
    // so a thumbnail test needs a real clip.
    std::string junkMovie(const std::string& name, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        std::mt19937 random(7);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        return movies->file(name, bytes);
    }
    // The choice has to be posted first, because it sets up the video picker that the next
    // statement dereferences. The delegate method is then called directly, as if the user had
    // picked the file.
    void pickMovie(const std::string& path) {
        post(kUploadExistVideoNotification);
        uploads->imagePickerController(*uploads->videoPicker(),
                                       Dict::make({{UIImagePickerController::kMediaTypeKey, "public.movie"},
                                                   {UIImagePickerController::kMediaURLKey, "file://" + path}}));
    }
    // Waits for the copy to end in whatever way: an abandoned copy also gives true, so callers
    // still have to look at the file or the queue.
    bool copied() {
        return testsupport::ClockedPump::until(screenDriver, [&] { return !uploads->isCopying(); });
    }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // An absent path or an unreadable file reaches the decoder as zero bytes, so the caller's
    // check on the image is what reports it.
    static std::optional<Image> jpegAt(const std::optional<std::string>& path) {
        const std::string bytes = path ? contents(*path) : std::string();
        return graphics::JpegCodec::decode(
                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {})
            .image;
    }
    // A null view and a view that is not a button both give an empty title, which then fails the
    // comparison instead of crashing.
    static std::string titleOf(const std::shared_ptr<UIView>& view) {
        const auto button = std::dynamic_pointer_cast<UIButton>(view);
        return button ? button->currentTitle() : "";
    }
};

TEST_F(MasterListUploadsTest, WithoutACameraTheChoiceEndsInAnAlert) {
    // The camera is unavailable unless a test switches it on. The popover with the choices is
    // closed even though no picker follows.
    post(kTakePhotoUploadNotification);
    EXPECT_EQ(choiceDismissals, 1);
    const auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "没有拍照功能!");
    EXPECT_EQ(uploads->currentPickerController(), nullptr);
}

// Three copies in the sync folders, the cell copy 160 pixels wide at most
// (a narrow photo is its own), a special task queued after the transfer
// manager opened, and the queue's acceptance pressing the transfer row.
TEST_F(MasterListUploadsTest, ACameraPhotoIsStoredThreeTimesAndQueuedAsASpecialTask) {
    // The three copies are written into these folders, so they have to exist before the first
    // photo is taken.
    ASSERT_TRUE(SyncFolders::create());
    UIImagePickerController::setSourceTypeAvailable(SourceType::Camera, true);
    network->setFlags(0);
    // Runs across both cases, since the offline queue is not emptied between them.
    std::size_t handedOver = 0;
    // For the 1000-pixel photo the cell copy may be 166 or 167 pixels wide, the whole numbers on
    // either side of 1000 / 6 = 166.7. The 120-pixel photo must keep its width exactly.
    const struct {
        int width;
        int cellWidthMin, cellWidthMax;
    } cases[] = {{1000, 166, 167}, {120, 120, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The counters keep growing over the loop, so each case compares with its own starting
        // values.
        const int openingsBefore = transferManagerOpenings;
        const int pressesBefore = transferRowPresses;
        post(kTakePhotoUploadNotification);
        const auto picker = uploads->currentPickerController();
        ASSERT_TRUE(picker);
        screenDriver.settle();
        ASSERT_TRUE(picker->isShown());
        EXPECT_EQ(picker->modalTransitionStyle(), UIModalTransitionStyle::FlipHorizontal);
        // The bar is searched for by class name below the picker's top view. Finding nothing and
        // finding a view of another type both leave a null pointer for the ASSERT.
        const auto bar = std::dynamic_pointer_cast<PLCropOverlayBottomBar>(
            MasterListUploads::findView(picker->topViewController()->view(), "PLCropOverlayBottomBar"));
        ASSERT_TRUE(bar);
        EXPECT_EQ(titleOf(bar->reviewButtons()->subviews()[0]), "重拍");
        EXPECT_EQ(titleOf(bar->reviewButtons()->subviews()[1]), "上传");
        EXPECT_EQ(titleOf(bar->cancelButton()), "取消");
        ASSERT_TRUE(bar->shutterBar()->image());
        EXPECT_EQ(bar->shutterBar()->image()->name(), "BottomBar.png");

        // Gives pictures of 1000 by 750 and 120 by 90 pixels.
        ASSERT_TRUE(picker->capturePicture(photoFile(c.width, c.width * 3 / 4)));
        ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return transferManagerOpenings > openingsBefore; }));
        EXPECT_EQ(queuedWhenTransferManagerOpened, handedOver) << "the transfer manager opens before the hand-over";
        // Saving goes on after the transfer manager has opened, so reading the queue or the files
        // without this second wait would be too early.
        ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return !uploads->isSavingPhoto(); }));
        // Offline, the queue keeps the request it was handed.
        ASSERT_EQ(uploader.offlineUploadInfo().size(), ++handedOver);
        // Takes the last entry of the queue, relying on it being the one just added; the first
        // case's task is still in there during the second.
        const auto info = uploader.offlineUploadInfo().rbegin()->second;
        EXPECT_TRUE(info->isSpecialTask());
        EXPECT_EQ(info->type(), TransferTypePhoto);
        ASSERT_EQ(info->uploadContentInfos().size(), 1u);
        const auto content = info->uploadContentInfos()[0];
        EXPECT_EQ(content->contentDesc(), "来自我的Velora");
        // The content name is the link between the copies: the same name is looked up in the
        // photo, thumbnail and cell folders below.
        EXPECT_EQ(content->filePath(), SyncFolders::fileIn(SyncFolders::photoFolder(), content->contentName()));

        const auto main = jpegAt(content->filePath());
        const auto small = jpegAt(SyncFolders::fileIn(SyncFolders::thumbnailFolder(), content->contentName()));
        const auto cell = jpegAt(SyncFolders::fileIn(SyncFolders::cellFolder(), content->contentName()));
        ASSERT_TRUE(main && small && cell);
        EXPECT_EQ(main->pixelWidth(), c.width);
        // The copy in the thumbnail folder keeps the full pixel width; of the three, the cell copy
        // is the one that gets narrower.
        EXPECT_EQ(small->pixelWidth(), c.width);
        EXPECT_GE(cell->pixelWidth(), c.cellWidthMin);
        EXPECT_LE(cell->pixelWidth(), c.cellWidthMax);
        EXPECT_FALSE(picker->isShown());
        EXPECT_EQ(transferRowPresses, pressesBefore + 1) << "accepted";
    }
}

TEST_F(MasterListUploadsTest, APhotoFromALibraryPickerIsOnlyPreviewed) {
    auto picker = std::make_shared<UIImagePickerController>();
    // Makes sure the default picker really is one for the photo library, since the camera path
    // would store and queue the photo.
    ASSERT_EQ(picker->title(), "Photo Albums");
    const std::size_t queued = uploader.uploadInfos().size();
    uploads->imagePickerController(
        *picker, Dict::make({{UIImagePickerController::kMediaTypeKey, "public.image"},
                             {UIImagePickerController::kOriginalImageKey,
                              Value(ObjectRef(stores::LibraryImage::fromFile(photoFile(300, 200))))}}));
    // The preview goes onto the picker's own navigation stack, so it is found as the view of the
    // picker's top controller.
    const auto preview = std::dynamic_pointer_cast<UIScrollView>(picker->topViewController()->view());
    ASSERT_TRUE(preview);
    // One point per pixel: the 300 by 200 photo is neither scaled nor fitted to the screen.
    EXPECT_EQ(preview->contentSize(), (CGSize{300, 200}));
    ASSERT_EQ(preview->subviews().size(), 1u);
    EXPECT_EQ(preview->subviews()[0]->frame().size, (CGSize{300, 200}));
    EXPECT_EQ(uploader.uploadInfos().size(), queued);
    EXPECT_EQ(transferManagerOpenings, 0);
}

TEST_F(MasterListUploadsTest, TheViewLoadPreparesTheCameraFolderAndTheBottomBar) {
    const std::string photos = *SyncFolders::photoFolder();
    // The folder must be missing beforehand, or finding it after creatPicFile would prove nothing.
    ASSERT_FALSE(fs::exists(photos));
    uploads->creatPicFile();
    EXPECT_TRUE(fs::is_directory(photos));
    uploads->addPhotoView();
    ASSERT_TRUE(uploads->bottomBarImageView());
    // The bar lies along the bottom edge of a 320 by 480 screen: 427 + 53 = 480.
    EXPECT_EQ(uploads->bottomBarImageView()->frame(), (CGRect{{0, 427}, {320, 53}}));
    ASSERT_TRUE(uploads->bottomBarImageView()->image());
}

TEST_F(MasterListUploadsTest, TheChoicesAreHeardOnlyWhileObserved) {
    uploads->stopObservingUploadChoices();
    post(kTakePhotoUploadCancelNotification);
    EXPECT_EQ(choiceDismissals, 0);
    uploads->observeUploadChoices();
    // Observing twice must not register twice; otherwise the single post below would count two
    // dismissals.
    uploads->observeUploadChoices();
    post(kTakePhotoUploadCancelNotification);
    EXPECT_EQ(choiceDismissals, 1);
}

TEST_F(MasterListUploadsTest, TheAlbumPickerOpensInAPopoverUntilTheUploadIsAccepted) {
    post(kUploadExistPhotoNotification);
    EXPECT_EQ(choiceDismissals, 1);
    // The flag is set while the album picker is open and cleared again by the acceptance further
    // down.
    EXPECT_TRUE(session.isFromRoot());
    const auto popover = uploads->albumPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), (CGSize{300, 400}));
    EXPECT_EQ(masterList->title(), "本地照片");
    const auto content = std::dynamic_pointer_cast<UINavigationController>(popover->contentViewController());
    ASSERT_TRUE(content);
    // The popover holds a navigation controller, and the album picker is the screen on top of it.
    EXPECT_TRUE(std::dynamic_pointer_cast<ApAlbumPickerController>(content->topViewController()));

    post(CloudViewController::kImageFinishNotification);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(transferRowPresses, 1);
    EXPECT_FALSE(session.isFromRoot());
    post(CloudViewController::kImageFinishNotification);
    EXPECT_EQ(transferRowPresses, 1) << "the observer went with the first";
}

// Two video choices register the acceptance once; cancelling the picker
// leaves none.
TEST_F(MasterListUploadsTest, TheVideoPickerObservesTheAcceptanceOnceAndCancelLeavesNoObserver) {
    post(kUploadExistVideoNotification);
    // If each choice added its own observer, the one finished notification below would press the
    // transfer row twice.
    post(kUploadExistVideoNotification);
    const auto popover = uploads->popover();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), (CGSize{300, 400}));
    EXPECT_EQ(uploads->videoPicker()->mediaTypes(), std::vector<std::string>{"public.movie"});
    post(Uploader::kUploadTaskFinishedNotification);
    EXPECT_EQ(transferRowPresses, 1);
    EXPECT_FALSE(popover->isPopoverVisible());

    // The acceptance above removed the observer, so the choice is made once more to register a new
    // one for the cancel to take away. The count staying at 1 shows that it did.
    post(kUploadExistVideoNotification);
    uploads->imagePickerControllerDidCancel(*uploads->videoPicker());
    post(Uploader::kUploadTaskFinishedNotification);
    EXPECT_EQ(transferRowPresses, 1);

    // With no library the choice must end in an alert instead of a picker; TearDown makes the
    // library available again.
    UIImagePickerController::setSourceTypeAvailable(SourceType::PhotoLibrary, false);
    post(kUploadExistVideoNotification);
    const auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "对不起");
    EXPECT_EQ(alert->message(), "不支持视频库");
}

TEST_F(MasterListUploadsTest, AMovieIsCopiedInChunksWithAThumbnailAndUploadedUnderTheCopysName) {
    // 600 × 1024 + 1 = 614401 bytes is two full chunks of 262144 and a rest of 90113, so an odd
    // tail has to be copied too.
    const std::string source = junkMovie("big.mov", 600 * 1024 + 1);
    pickMovie(source);
    std::vector<std::uintmax_t> sizes{0};
    // Runs the loop by hand in short passes to catch the file while it grows; waiting for the end
    // with copied() would show the final size alone.
    while (uploads->isCopying()) {
        RunLoop::main().runOnce(RunLoop::kDefaultMode, std::chrono::milliseconds(100));
        // The copy may not exist yet on the first passes, and file_size without an error code
        // would throw then.
        std::error_code error;
        const auto size = fs::file_size(uploads->moviePath(), error);
        if (!error && size != sizes.back()) sizes.push_back(size);
    }
    // The starting 0 and the sizes 262144, 524288 and 614401 make four entries, so a copy made in
    // one go fails here.
    ASSERT_GE(sizes.size(), 4u);
    // The growth between two observed sizes must not exceed one chunk, which also means that no
    // pass of the loop may write two.
    for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(sizes[i] - sizes[i - 1], 262144u);
    EXPECT_EQ(contents(uploads->moviePath()), contents(source));

    // The service knows the movie by the name of the local copy, not by that of the picked file,
    // so the name is taken from moviePath.
    const std::string name = fs::path(uploads->moviePath()).filename().string();
    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return !cloud->store().contentsNamed(name).empty(); }));
    const auto uploaded = cloud->store().contentsNamed(name);
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0].contentDesc, "test Movie");

    // The random bytes above hold no picture, so the thumbnail is checked with a real 160 by 90
    // clip. The result is an 88 by 88 square PNG next to the copy, with the same name but another
    // extension.
    pickMovie(movies->videoClip("clip.mp4", 2.0, 160, 90, 0));
    ASSERT_TRUE(copied());
    const std::string png = contents(fs::path(uploads->moviePath()).replace_extension(".png").string());
    const auto thumbnail = graphics::PngCodec::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), {});
    ASSERT_TRUE(thumbnail.image);
    EXPECT_EQ(thumbnail.image->pixelWidth(), 88);
    EXPECT_EQ(thumbnail.image->pixelHeight(), 88);
}

TEST_F(MasterListUploadsTest, WifiOnlyOnACellularNetworkKeepsTheCopyAndQueuesNothing) {
    // Reachable together with WWAN means a cellular connection, which the Wi-Fi-only setting on
    // the next line rules out for uploads.
    network->setFlags(kReachabilityFlagReachable | kReachabilityFlagIsWWAN);
    UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
    const std::size_t queued = uploader.uploadInfos().size();
    const std::string source = junkMovie("small.mov", 1000);
    pickMovie(source);
    ASSERT_TRUE(copied());
    // The refusal concerns the upload alone: the movie has still been copied completely.
    EXPECT_EQ(contents(uploads->moviePath()), contents(source));
    EXPECT_EQ(uploader.uploadInfos().size(), queued);
}

// The source cut short or the copy removed while the copy runs: nothing
// is uploaded and no partial copy stays.
TEST_F(MasterListUploadsTest, AFileVanishingMidCopyUploadsNothing) {
    for (const bool cutSource : {true, false}) {
        SCOPED_TRACE(cutSource);
        const std::size_t queued = uploader.uploadInfos().size();
        // At 614400 bytes the source is longer than two chunks, so when the copy first appears
        // there is still data to read and time to interfere.
        const std::string source = junkMovie(cutSource ? "cut.mov" : "kept.mov", 600 * 1024);
        pickMovie(source);
        // Stops as soon as the copy exists. The check on isCopying keeps the loop from running
        // forever if the copy ends without leaving a file.
        while (uploads->isCopying() && !fs::exists(uploads->moviePath()))
            RunLoop::main().runOnce(RunLoop::kDefaultMode, std::chrono::milliseconds(100));
        // Cutting the source to 100 bytes puts its end before the place the copy has reached, so
        // the next read finds nothing.
        if (cutSource) fs::resize_file(source, 100);
        else fs::remove(uploads->moviePath());
        ASSERT_TRUE(copied());
        // In the first case the partial copy was on disk and had to be deleted; in the second it
        // must not be created again.
        EXPECT_FALSE(fs::exists(uploads->moviePath()));
        EXPECT_EQ(uploader.uploadInfos().size(), queued);
    }
}

}  // namespace
}  // namespace velora::app

/*
 * Drives the cloud photo grid in a window against a local test service: listing, select mode,
 * network warnings, downloads, deletion, uploads and the two popovers. Each test seeds the photo
 * catalog, opens the screen inside a navigation controller, acts through taps or direct calls, and
 * pumps the run loop until the awaited state shows. The session, the shared Common manager and the
 * alert list are state that the screen and the tests both touch, so the order of seeding, network
 * changes and opening matters. The fixture empties what a test leaves in the session and takes the
 * screen off the window afterwards.
 */
#include "Classes/photos/CloudViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/browser/LocalPhotoFolders.h"
#include "Classes/session/Common.h"
#include "Classes/session/core/LocalPhotoRecord.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/TextContrast.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using platform::ui::testing::TextContrast;
using testsupport::ClockedPump;

// Holds the screen and its navigation controller as members, so a test can still inspect the
// screen after the window has been given another root.
class CloudViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    std::unique_ptr<CiImageCache> cache;
    CiWebImageManagerRef manager;
    std::shared_ptr<CloudViewController> screen;
    std::shared_ptr<UINavigationController> navigation;
    std::string photos;

    // The base fixture goes first, since the cloud, the session and the folder used below come
    // from it. The catalog IDs must be in the session before a screen opens, and the kept list is
    // cleared so that a first opening has to ask the service.
    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markPhotoScreens(screenDriver.layoutCheck());
        cache = std::make_unique<CiImageCache>(folder / "ImageCache");
        manager = CiWebImageManager::create(*cache);
        photos = cloud->store().systemCatalogID("00019700101000000061");
        session.setPhotoCatalogID(photos);
        session.setSyncCatalogID(cloud->store().systemCatalogID("00019700101000000001"));
        session.setCachPicArray(nullptr);
        Config::getInstance().setStrMobileNumber(cloud->account().mobileNumber());
    }
    // The screen leaves the window before its references are dropped, and the session's kept list
    // and uploaded-photo records are emptied; the base fixture, which owns what these rest on, is
    // torn down last.
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        session.setCachPicArray(nullptr);
        session.localPhotoURLArr().replace({});
        TransferScreenFixture::TearDown();
    }

    bool pump(const std::function<bool()>& done) { return ClockedPump::until(screenDriver, done); }
    // The content is 2,000 equal bytes and no real picture: tests that seed this way look at list
    // entries, names and thumbnail views, not at what a photo shows.
    std::string seedPhoto(const std::string& name) {
        return cloud->store().addContent(photos, name, Bytes(2'000, 3)).value.contentID;
    }
    // Counts every request to the root path so far, so a test compares the number before and after
    // an action instead of expecting a fixed one.
    std::size_t listRequests() { return requestsTo("/").size(); }
    // Settles the views but does not wait for the list, which is what the offline test needs;
    // openWithList() adds the wait.
    void open() {
        screen = std::make_shared<CloudViewController>();
        screen->setImageManager(manager.get());
        navigation = std::make_shared<UINavigationController>(screen);
        screenDriver.keyWindow()->setRootViewController(navigation);
        screenDriver.settle();
    }
    void openWithList() {
        open();
        // The progress display going away marks the end of loading. A failed ASSERT here leaves
        // just this helper, and the calling test goes on.
        ASSERT_TRUE(pump([&] { return !screen->progressHUD(); }));
    }
    // Builds a model by hand without putting it in the store; a missing suffix stays unset, so
    // that the fallback can be tested.
    std::shared_ptr<ContentModel> photo(const std::string& id, std::optional<std::string> suffix) {
        auto model = std::make_shared<ContentModel>();
        model->setContentID(id);
        model->setContentSuffix(std::move(suffix));
        model->setContentSize("2000");
        return model;
    }
    static std::string latestAlertMessage() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
    void networkChangesTo(bool reachable) {
        // The flags change before the notification goes out, so that whoever reacts to it by
        // reading the network state finds the new one.
        network->setFlags(reachable ? std::uint32_t{platform::net::kReachabilityFlagReachable} : 0);
        NotificationCenter::defaultCenter().post("NetworkReachabilityChangedNotification");
        screenDriver.settle();
    }
};

// A list kept from an opening within half an hour shows at once without a
// request; an older one is dropped and asked for again; a difference that
// went negative with the new year keeps it.
TEST_F(CloudViewControllerTest, AKeptListShowsWithinHalfAnHourAndIsAskedForLater) {
    seedPhoto("a.jpg");
    const int now = static_cast<int>(Common::getCurrentTimeBySecond());
    struct Case {
        const char* name;
        int lastOpening;
        bool requests;
    };
    // Current time minus last opening comes to 600, -30,000,000 and 3,600 seconds. Against the
    // limit of 1,800 the first two keep the list, and the third asks again.
    for (const Case& c : {Case{"ten minutes ago", now - 600, false}, Case{"in the new year", now + 30'000'000, false},
                          Case{"an hour ago", now - 3'600, true}}) {
        SCOPED_TRACE(c.name);
        // The kept list has two photos and the store has one, so the size of the shown list tells
        // which of them was used: 2 for kept, 1 for fetched.
        session.setCachPicArray(Array::make({Value(photo("kept1", "jpg")), Value(photo("kept2", "jpg"))}));
        session.setTimeFirstShow(c.lastOpening);
        const std::size_t before = listRequests();
        openWithList();
        EXPECT_EQ(listRequests() > before, c.requests);
        EXPECT_EQ(screen->downloadArr()->size(), c.requests ? 1u : 2u);
        // The time of opening is renewed in all three cases, also when the kept list was used, so
        // the half hour counts from the latest opening.
        EXPECT_EQ(session.timeFirstShow(), static_cast<int>(Common::getCurrentTimeBySecond()));
        EXPECT_TRUE(UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled());
    }
}

// Where the upload button, the collage and the backup put photos: the
// pictures of the photo catalog, not its other files nor the sync catalog.
TEST_F(CloudViewControllerTest, TheGridListsThePicturesOfThePhotoCatalogThatUploadsGoTo) {
    // Of the four files, note.txt drops out for its kind and synced.jpg for its catalog, which
    // leaves two names.
    seedPhoto("uploaded.jpg");
    seedPhoto("collage.png");
    cloud->store().addContent(photos, "note.txt", Bytes(10, 1));
    cloud->store().addContent(*session.syncCatalogID(), "synced.jpg", Bytes(2'000, 4));
    openWithList();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < screen->downloadArr()->size(); ++i) {
        names.push_back(screen->downloadArr()->get(i).objectAs<ContentModel>()->contentName().value_or(""));
    }
    // Sorted because the order in which the service lists the photos is not what is tested here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"collage.png", "uploaded.jpg"}));
}

// "多 选" and a long press enter select mode, where taps mark photos
// instead of opening them; "取 消" and leaving the screen end it.
TEST_F(CloudViewControllerTest, SelectModeMarksTappedPhotosUntilCancelledOrLeft) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) seedPhoto(name);
    openWithList();
    // Finds a thumbnail by its tag, which is the photo's index, rather than by its place among the
    // views. It throws when there is none, since it has no view to return a reference to.
    auto thumb = [&](int index) -> PbThumbView& {
        for (const auto& view : screen->scrollView()->thumbViews()) {
            if (view->tag() == index) return *view;
        }
        throw std::logic_error("no thumbnail " + std::to_string(index));
    };
    // Collects indexes in rising order, whatever the order of tapping, so it shows which photos
    // carry a mark, while tagArr() also shows when each was chosen.
    auto marked = [&] {
        std::vector<int> indexes;
        for (int index = 0; index < 3; ++index) {
            if (thumb(index).isMarked()) indexes.push_back(index);
        }
        return indexes;
    };
    // Select mode shows in several places at once: the shared editing flag, the tool bar, the
    // hidden upload button, and the cancel button standing in the navigation bar in place of the
    // edit button.
    auto inSelectMode = [&] {
        return Common::sharedManager().isEditing() && screen->editToolBar() && screen->popBtn()->isHidden() &&
               screen->selAllBtn() && screen->selAllBtn()->superview() == screen->navToolbar() &&
               !screen->editBtn()->superview();
    };

    screenDriver.tap(*screen->editBtn());
    ASSERT_TRUE(inSelectMode());
    EXPECT_EQ(screen->selAllBtn()->currentTitle(), PbThumbsViewController::kCancelTitle);
    // The selection runs {2}, {2, 0}, {2, 0, 1} and back to {2, 0}, as the second tap on photo 1
    // takes it out again.
    screenDriver.tap(thumb(2));
    screenDriver.tap(thumb(0));
    screenDriver.tap(thumb(1));
    screenDriver.tap(thumb(1));
    EXPECT_EQ(screen->tagArr(), (std::vector<int>{2, 0})) << "in the order chosen";
    EXPECT_EQ(marked(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(screen->presentedViewController()) << "a tap in select mode opens nothing";

    // Despite its name, this button carries the cancel title checked above, so tapping it ends
    // select mode and clears the choice.
    screenDriver.tap(*screen->selAllBtn());
    EXPECT_FALSE(Common::sharedManager().isEditing());
    EXPECT_TRUE(screen->tagArr().empty());
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(screen->editToolBar());
    EXPECT_FALSE(screen->popBtn()->isHidden());
    EXPECT_EQ(screen->editBtn()->superview(), screen->navToolbar());

    // Held a tenth of a second beyond the threshold, so the touch counts as a long press and not
    // as a tap.
    screenDriver.longPress(thumb(1), PbThumbView::kLongPressSeconds + 0.1);
    ASSERT_TRUE(inSelectMode());
    EXPECT_EQ(screen->tagArr(), std::vector<int>{1}) << "the pressed photo is the first one chosen";
    EXPECT_EQ(marked(), std::vector<int>{1});
    screenDriver.longPress(thumb(2), PbThumbView::kLongPressSeconds + 0.1);
    EXPECT_EQ(screen->tagArr(), std::vector<int>{1}) << "a long press in select mode chooses nothing";

    // The bar is held here before the screen goes, so its removal can be checked even if the
    // screen lets go of its own reference.
    const auto bar = screen->editToolBar();
    // Another root makes the screen disappear without destroying it; select mode has to end on
    // disappearing, because the editing flag is shared and would stay on for other screens.
    screenDriver.keyWindow()->setRootViewController(std::make_shared<UIViewController>());
    screenDriver.settle();
    EXPECT_FALSE(Common::sharedManager().isEditing());
    EXPECT_FALSE(bar->superview());
}

// The white titles of "上 传" and "多 选" read on their faces, pressed or
// not: every pixel inside the face's edge is dark enough for 3:1.
TEST_F(CloudViewControllerTest, TheBarButtonsWhiteTitlesReadOnTheirFaces) {
    openWithList();
    constexpr std::uint32_t kWhite = 0xffffff;
    // The outer four pixels on each side are left out, since the edge of a face may be lighter or
    // transparent and no title lies on it.
    constexpr int kEdge = 4;
    for (const auto& button : {screen->popBtn(), screen->editBtn()}) {
        for (const UIControlState state : {UIControlStateNormal, UIControlStateHighlighted}) {
            SCOPED_TRACE(button->currentTitle() + (state == UIControlStateNormal ? "" : " pressed"));
            const auto face = button->backgroundImageForState(state);
            ASSERT_TRUE(face);
            const Image& picture = face->CGImage();
            // 21 is the highest contrast ratio there is, black against white, so the first
            // measured pixel can only lower it or leave it as it is.
            double worst = 21;
            for (int y = kEdge; y < picture.pixelHeight() - kEdge; ++y) {
                for (int x = kEdge; x < picture.pixelWidth() - kEdge; ++x) {
                    const auto pixel = testsupport::TestPictures::pixelAt(picture, x, y);
                    // Packs the channels as 0xRRGGBB: 0x12, 0x34 and 0x56 give 0x123456, the same
                    // form as kWhite.
                    const auto rgb = static_cast<std::uint32_t>(pixel.r << 16 | pixel.g << 8 | pixel.b);
                    worst = std::min(worst, TextContrast::ratio(rgb, kWhite));
                }
            }
            EXPECT_GE(worst, 3.0);
        }
    }
}

// An empty catalog and a missing network both leave the grid without photos, and the picture shown
// has to tell them apart.
TEST_F(CloudViewControllerTest, AnEmptyListShowsThePictureAndOfflineTheNoNetworkOneWithoutAlert) {
    openWithList();
    EXPECT_FALSE(screen->defaultView()->isHidden());
    EXPECT_TRUE(screen->noNetView()->isHidden());

    // The first screen comes off the window before the network goes, so the second one is opened
    // offline from the start and does not live through a change.
    screenDriver.keyWindow()->setRootViewController(nullptr);
    network->setFlags(0);
    open();
    EXPECT_FALSE(screen->noNetView()->isHidden());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_EQ(screen->scrollView()->thumbViews().size(), 0u);
}

// Losing the network keeps the photos under the bar and takes the right
// button away; regaining it changes the text; a pull-to-refresh with the
// network takes the bar away, one without it leaves the refresh flag set.
TEST_F(CloudViewControllerTest, TheWarningBarFollowsTheNetworkUntilARefreshCompletes) {
    seedPhoto("a.jpg");
    seedPhoto("b.jpg");
    openWithList();
    networkChangesTo(false);
    EXPECT_EQ(screen->infoView()->superview(), screen->scrollView());
    // The grid's content moves down by the height of the bar, so the bar covers no photo.
    EXPECT_EQ(screen->scrollView()->topMargin(), CloudViewController::kBarHeight);
    EXPECT_EQ(screen->infoLabel()->text(), CloudViewController::kOfflineBarText);
    EXPECT_EQ(screen->scrollView()->thumbViews().size(), 2u);
    EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());

    screen->startLoading();
    EXPECT_TRUE(screen->isScrolling()) << "a refresh without network ends at once and keeps the flag";

    // Being back online changes the text and returns the button but leaves the bar up: the photos
    // shown may be out of date until a refresh has completed.
    networkChangesTo(true);
    EXPECT_EQ(screen->infoLabel()->text(), CloudViewController::kBackOnlineBarText);
    EXPECT_TRUE(screen->navigationItem().rightBarButtonItem());
    EXPECT_TRUE(screen->infoView()->superview());

    // The flag is still set from the refresh without network, so waiting for it to clear waits for
    // this second refresh to complete.
    screen->startLoading();
    ASSERT_TRUE(pump([&] { return !screen->isScrolling(); }));
    EXPECT_FALSE(screen->infoView()->superview());
    EXPECT_EQ(screen->scrollView()->topMargin(), 0);
}

// A photo uploaded from here whose file is still there is recorded as
// downloaded; the others are queued into the number's folder under their
// id and lower-cased suffix, "png" without one.
TEST_F(CloudViewControllerTest, DownloadsRecordUploadedPhotosAndNameTheOthersByIdAndSuffix) {
    openWithList();
    const auto uploadedFile = folder / "uploaded.jpg";
    testsupport::TestPictures::writeFile(uploadedFile, Bytes(10, 1));
    // Both records say that a photo was uploaded from here, but just the first one's file was
    // written; the second path leads nowhere, so that photo has to be downloaded.
    session.localPhotoURLArr().append(LocalPhotoRecord{ManagedObjectID{}, std::nullopt, "here", std::nullopt, uploadedFile});
    session.localPhotoURLArr().append(
        LocalPhotoRecord{ManagedObjectID{}, std::nullopt, "gone", std::nullopt, folder / "missing.jpg"});
    const std::size_t finishedBefore = downloader.finishedTaskCount();

    // Downloads are held back so that the queued ones do not finish and vanish from the downloader
    // before their paths are read.
    cloud->holdDownloadsAfter(0);
    screen->downloadIMG({photo("here", "jpg"), photo("gone", "JPG"), photo("bare", std::nullopt)});
    EXPECT_EQ(downloader.finishedTaskCount(), finishedBefore + 1);
    const std::string syncDir = LocalPhotoFolders::syncDir().value_or("");
    // A download may still be waiting or may already have become a task, so both places are
    // searched; an empty result means that it was never queued or has ended.
    auto savedPath = [&](const std::string& id) -> std::string {
        if (auto info = downloader.downloadInfoForContentID(id)) return info->savedPath();
        if (auto task = downloader.taskFromContentID(id)) return task->savedPath();
        return {};
    };
    EXPECT_EQ(savedPath("gone"), syncDir + "/gone.jpg") << "its file is missing, so it downloads";
    EXPECT_EQ(savedPath("bare"), syncDir + "/bare.png");
    EXPECT_EQ(savedPath("here"), "");
    cloud->releaseDownloads();
}

TEST_F(CloudViewControllerTest, AConfirmedDeleteAsksForTheListAgainAndCancelKeepsTheSelection) {
    seedPhoto("a.jpg");
    seedPhoto("b.jpg");
    openWithList();
    // With nothing chosen the button only shows a message; with a choice it asks for confirmation
    // first.
    screen->toolBarBtn2Action();
    EXPECT_EQ(latestAlertMessage(), CloudViewController::kNothingSelectedText);
    testsupport::dismissVisibleAlerts();

    screen->edit();
    screen->setSelect(1);
    screen->toolBarBtn2Action();
    screenDriver.pressAlertButton(CloudViewController::kCancelTitle);
    EXPECT_EQ(screen->tagArr(), std::vector<int>{1});

    screen->toolBarBtn2Action();
    screenDriver.pressAlertButton(CloudViewController::kOkTitle);
    // The selection is cleared as soon as the alert is confirmed, while the list goes from two
    // photos to one only after the service has answered, hence the wait.
    EXPECT_TRUE(screen->tagArr().empty());
    EXPECT_EQ(screen->deletePicturesContentIDArray().size(), 1u);
    ASSERT_TRUE(pump([&] { return screen->downloadArr()->size() == 1; }));
}

// The empty grid's picture lies over the grid: a pull on it refreshes the
// grid as a pull on the photos does.
TEST_F(CloudViewControllerTest, APullOnTheEmptyGridAsksForTheListAgain) {
    openWithList();
    ASSERT_FALSE(screen->defaultView()->isHidden());
    // Seeded after the empty list has arrived, so the photo can appear only if the pull really
    // asks again.
    seedPhoto("later.jpg");
    const CGPoint centre = screenDriver.screenCenterOf(*screen->defaultView());
    // The finger goes 250 points straight down from the picture's centre, starting on the picture
    // itself and not on the grid beneath it.
    screenDriver.dragWithVelocity(*screen->defaultView(), {centre.x, centre.y + 250}, 300);
    // Waits for the refresh flag as well as the thumbnail, so the check below does not run in the
    // middle of a refresh.
    ASSERT_TRUE(pump([&] { return screen->scrollView()->thumbViews().size() == 1 && !screen->isScrolling(); }));
    EXPECT_TRUE(screen->defaultView()->isHidden());
}

// What the screen's picker sends shows in the grid once its upload
// completes, without leaving the screen.
TEST_F(CloudViewControllerTest, APhotoShowsInTheGridOnceItsUploadCompletes) {
    openWithList();
    const auto file = folder / "sent.jpg";
    testsupport::TestPictures::writeFile(file, Bytes(2'000, 5));
    // The upload is aimed at the catalog that the grid shows; with another target the completed
    // photo would not belong in this list.
    auto info = std::make_shared<UploadInfo>(session.userID().value_or(""), std::nullopt, photos, nullptr,
                                             TransferTypePhoto);
    info->addUploadConent(std::make_shared<UploadContentInfo>(file, "sent.jpg", "test photo"));
    // Queued and started through the uploader alone: the test never calls the screen, which has to
    // notice the completed upload by itself.
    uploader.addUploadInfo(info);
    uploader.upload();
    ASSERT_TRUE(pump([&] { return screen->scrollView()->thumbViews().size() == 1; }));
    EXPECT_EQ(screen->downloadArr()->get(0).objectAs<ContentModel>()->contentName(), "sent.jpg");
    EXPECT_TRUE(screen->defaultView()->isHidden());
}

TEST_F(CloudViewControllerTest, TheTransferPopoverIsMadeOnce) {
    openWithList();
    screen->pushToProgressView();
    const auto first = screen->upDownloadPopover();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isPopoverVisible());
    EXPECT_EQ(screen->title(), CloudViewController::kTransferTitle);
    // The second call comes while the popover is still visible and must hand back the same object
    // instead of building another over it.
    screen->pushToProgressView();
    EXPECT_EQ(screen->upDownloadPopover(), first);
}

TEST_F(CloudViewControllerTest, TheUploadButtonOpensTheAlbumPickerForThePhotoCatalogUntilTheScreenGoes) {
    openWithList();
    screen->helaoban();
    EXPECT_EQ(screen->title(), "本地照片");
    ASSERT_NE(screen->popover(), nullptr);
    EXPECT_TRUE(screen->popover()->isPopoverVisible());
    EXPECT_EQ(screen->popover()->popoverContentSize(), (CGSize{320, 480}));
    // The popover holds a navigation controller, and the album picker is its top screen, so both
    // layers are unwrapped before the settings are read.
    const auto picker = std::dynamic_pointer_cast<UINavigationController>(screen->popover()->contentViewController());
    ASSERT_NE(picker, nullptr);
    const auto albums = std::dynamic_pointer_cast<ApAlbumPickerController>(picker->topViewController());
    ASSERT_NE(albums, nullptr);
    EXPECT_FALSE(albums->parentFoldID()) << "uploads go to the photo catalog";
    EXPECT_NE(albums->fromWhereType(), ApAlbumPickerController::kCollageMode);

    // Replacing the root takes the screen away while the popover is open; a popover is shown apart
    // from the screen's own view, so the screen has to close it when it goes.
    screenDriver.keyWindow()->setRootViewController(std::make_shared<UIViewController>());
    screenDriver.settle();
    EXPECT_FALSE(screen->popover()->isPopoverVisible()) << "the master list opened another screen";
}

}  // namespace
}  // namespace velora::app

// The walk's photos, collage and video: two photos uploaded from the photo
// library's picker, seen in the grid, paged, zoomed and one deleted; a
// collage of them saved to the cloud and posted to the loopback Sina
// microblog; a video downloaded and played.

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/picker/ApAssetTablePicker.h"
#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"
#include "Classes/photos/movies/CloudMovieViewController.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/photos/collage/CommonScrollView.h"
#include "Classes/photos/browser/PbPhotoScrollViewController.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/photos/browser/PbThumbView.h"
#include "Classes/photos/browser/PbThumbsView.h"
#include "Classes/photos/collage/PhotoTableCell.h"
#include "Classes/photos/collage/PuzzleViewController.h"
#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "Classes/sharing/ShareAlert.h"
#include "Classes/sharing/ShareViewController.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "Classes/sharing/sina/SinaMicroblog.h"
#include "platform/foundation/Clock.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/text/UITextView.h"
#include "support/app/ApplicationWalk.h"
#include "support/system/AudioFixtures.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/graphics/TestPictures.h"

namespace velora::testsupport {

namespace {

constexpr const char* kPhotoCatalog = "00019700101000000061";
constexpr const char* kCollageText = "海边和山顶，拼成一张图分享给大家";
constexpr const char* kVideoName = "海边日落.mp4";

// Scrolls to each row before reading it, since a table may have no cell for a row out of sight.
// The table is left scrolled to the match, or to its last row when the answer is -1.
int rowWithText(platform::ui::testing::UIDriver& driver, UITableView& table, const std::string& text) {
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
        driver.scrollTableToRow(table, NSIndexPath(row, 0));
        if (table.cellForRowAtIndexPath(NSIndexPath(row, 0))->textLabel()->text() == text) return row;
    }
    return -1;
}

// Taps the album picker's row of the saved photos, which hold the two photos.
bool openSavedPhotos(platform::ui::testing::UIDriver& driver, UITableView& albums) {
    // The label carries the number of photos, so the row is found only while the saved photos
    // number exactly two. Both have to be in the library before an album picker is opened.
    const std::string savedPhotos = std::string(platform::stores::AssetsGroup::kSavedPhotosName) + " (2)";
    const int row = rowWithText(driver, albums, savedPhotos);
    // The function returns a bool, so the failure is recorded here and passed on as false; the
    // callers decide whether to stop.
    EXPECT_GE(row, 0) << savedPhotos;
    if (row < 0) return false;
    driver.tapRow(albums, NSIndexPath(row, 0));
    driver.advance(UINavigationController::kTransitionDuration);
    return true;
}

// Looks through every visible alert for the exact text, so it does not matter which alert is on
// top. It serves as a condition for waitFor, where false just means not yet.
bool alertSays(const std::string& message) {
    for (const auto& alert : UIAlertView::visibleAlerts()) {
        if (alert->message() == message) return true;
    }
    return false;
}

// The microblog clients on the loopback while the stretch runs.
class LoopbackMicroblogs {
public:
    // The settings are shared by the whole process and are changed here, not held. The server is
    // only asked for its two addresses, and no reference to it is kept.
    explicit LoopbackMicroblogs(const TestServer& server) {
        MicroblogSettings::shared().useLoopback(server.baseUrl(), server.httpsBaseUrl());
    }
    // Runs on every way out of the scope, also when a failed ASSERT returns early, so later
    // stretches do not find the clients still pointed at the loopback.
    ~LoopbackMicroblogs() { MicroblogSettings::shared().useServerSet(false); }
    // A copy would switch the settings back when it is destroyed, while the first object is still
    // meant to be in force.
    LoopbackMicroblogs(const LoopbackMicroblogs&) = delete;
    LoopbackMicroblogs& operator=(const LoopbackMicroblogs&) = delete;
};

}  // namespace

// Asks the server's store and not a screen, so uploads and deletions are confirmed where they end
// up, independently of what the grid has drawn.
std::size_t ApplicationWalk::photosInTheCloud() const {
    return cloud->store().list(cloud->store().systemCatalogID(kPhotoCatalog), 1, 100).value.contents.size();
}

// The upload button's popover: the albums, then the saved photos' grid,
// both photos marked and sent; the uploads run in real time.
void ApplicationWalk::uploadTwoPhotos(CloudViewController& photos) {
    driver->tap(*photos.popBtn());
    const auto popover = photos.popover();
    ASSERT_TRUE(popover && popover->isPopoverVisible()) << "the upload button opens the albums";
    const auto albums = inPopover<ApAlbumPickerController>(*popover);
    ASSERT_TRUE(albums);
    // The albums are searched once, without polling, so the title is waited for first as the sign
    // that the picker is ready.
    ASSERT_TRUE(waitFor([&] { return albums->title() == "选择照片"; }));
    picture("photo-albums");
    ASSERT_TRUE(openSavedPhotos(*driver, *albums->tableView()));
    const auto grid = inPopover<ApAssetTablePicker>(*popover);
    ASSERT_TRUE(grid && grid->apAssets().size() == 2);
    for (const auto& asset : grid->apAssets()) driver->tap(*asset);
    picture("photo-picker-marked");
    driver->tapBarItem(*grid->uploadButton());
    // Photos in the store alone are not enough: the upload button must be enabled again too, which
    // shows that the picker has finished its own work before the popover is dismissed.
    ASSERT_TRUE(waitFor([&] { return photosInTheCloud() == 2 && grid->uploadButton()->isEnabled(); }));
    driver->dismissPopoverByTappingOutside(*popover);
    driver->settle();
}

// "多 选" turns to "取 消" over the batch bar; a tapped thumbnail is marked
// and "取 消" takes the marks and the bar away.
void ApplicationWalk::selectInTheGrid(PbThumbsViewController& screen, const std::string& name) {
    // Shared by the photo and the video grid. Callers must have at least one thumbnail on screen,
    // because the first one is taken without a check.
    driver->tap(*screen.editBtn());
    ASSERT_TRUE(screen.selAllBtn() && screen.editToolBar()) << "多 选 enters select mode";
    const auto thumb = screen.scrollView()->thumbViews().front();
    driver->tap(*thumb);
    // The list must hold the tapped thumbnail's tag and nothing else, so a mark left over from
    // before, or a tap counted twice, fails here.
    EXPECT_EQ(screen.tagArr(), std::vector<int>{thumb->tag()});
    EXPECT_TRUE(thumb->isMarked());
    picture(name);
    // The mode is entered with one button and left with another. Leaving it matters to the
    // callers, whose next step taps the first thumbnail to open it, not to mark it.
    driver->tap(*screen.selAllBtn());
    EXPECT_TRUE(screen.tagArr().empty());
    EXPECT_FALSE(screen.editToolBar());
}

// The photo screen lists the photo catalog, where its picker uploads: the
// grid, empty at first, shows the two uploaded photos as their uploads
// complete, and again when opened anew.
void ApplicationWalk::uploadAndBrowsePhotos() {
    // One picture is landscape, 640 by 480, the other portrait, 480 by 640, and their dates are a
    // day apart. Both tuples deduce to the same type, which the braced list needs.
    for (const auto& [name, colour, taken, width, height] :
         {std::tuple{"海边.jpg", Rgba{40, 120, 200, 255}, "2013:05:01 09:00:00", 640, 480},
          std::tuple{"山顶.jpg", Rgba{60, 160, 60, 255}, "2013:05:02 10:00:00", 480, 640}}) {
        PhotoLibraryFixture::addPhoto("", name, colour, taken, width, height);
    }
    tapMasterRow("照片");
    const auto empty = detail<CloudViewController>();
    ASSERT_TRUE(empty) << "the photos row opens the cloud photos";
    // The notice has to go before the grid is judged empty; while the list is still loading, no
    // thumbnails would mean nothing.
    ASSERT_TRUE(waitFor([&] { return !empty->progressHUD(); }));
    EXPECT_FALSE(empty->defaultView()->isHidden()) << "nothing uploaded yet";
    ASSERT_NO_FATAL_FAILURE(uploadTwoPhotos(*empty));
    ASSERT_TRUE(waitFor([&] { return empty->scrollView()->thumbViews().size() == 2; })) << "the uploads show at once";

    tapMasterRow("照片");
    const auto photos = detail<CloudViewController>();
    ASSERT_TRUE(photos);
    ASSERT_TRUE(waitFor([&] { return photos->scrollView()->thumbViews().size() == 2; })) << "the uploads show";

    // A pull on the grid asks for the list again.
    const auto grid = photos->scrollView();
    const CGPoint centre = driver->screenCenterOf(*grid);
    driver->dragWithVelocity(*grid, {centre.x, centre.y + 250}, 300);
    // Waits for the grid to come to rest, so that the taps that follow do not land on thumbnails
    // still moving.
    ASSERT_TRUE(waitFor([&] { return grid->thumbViews().size() == 2 && !photos->isScrolling(); }));
    driver->advance(1);
    picture("photos-listed");
    ASSERT_NO_FATAL_FAILURE(selectInTheGrid(*photos, "photos-multi-select"));

    driver->tap(*grid->thumbViews().front());
    driver->advance(UINavigationController::kTransitionDuration);
    // The pager is presented inside a navigation controller of its own, so it is reached in two
    // casts. Each may give null, which ends in the assertion below and not in a crash.
    const auto shown = std::dynamic_pointer_cast<UINavigationController>(photos->presentedViewController());
    const auto pager = shown ? std::dynamic_pointer_cast<PbPhotoScrollViewController>(shown->topViewController())
                             : nullptr;
    ASSERT_TRUE(pager) << "a thumbnail opens the pager";
    ASSERT_EQ(pager->photoCount(), 2);
    // at() throws for an index outside the pages, and the entry itself may be null, hence the
    // check that follows.
    const auto page = pager->photoViews().at(static_cast<std::size_t>(pager->currentIndex()));
    ASSERT_TRUE(page);
    // The page exists before its picture does. Pinching waits for the image, so that there is
    // something to zoom.
    ASSERT_TRUE(waitFor([&] { return page->imageView()->image() != nullptr; }));
    picture("photo-pager");
    driver->pinch(*page, 2);
    EXPECT_TRUE(page->isZoomed());
    picture("photo-zoomed");

    // The delete button sits in the pager's bars. The page is tapped only when these are hidden,
    // and the assertion makes sure that they are back before the button is used.
    if (pager->isChromeHidden()) {
        driver->tap(*page);
        driver->advance(1);
    }
    ASSERT_FALSE(pager->isChromeHidden());
    driver->tapBarItem(*pager->deleteButton());
    // The button only opens a sheet; the photo goes when the sheet's own delete button is pressed.
    driver->pressSheetButton(PbPhotoScrollViewController::kDeleteTitle);
    ASSERT_TRUE(waitFor([&] { return pager->photoCount() == 1; }));
    // The pager's count has dropped from two to one, and the store must agree: a photo taken off
    // the screen alone would fail here.
    EXPECT_EQ(photosInTheCloud(), 1u);
    picture("photo-deleted");
    pager->back();
    // Two things have to happen after going back: the pager is dismissed, and the grid behind it
    // drops the deleted thumbnail.
    ASSERT_TRUE(waitFor([&] { return !photos->presentedViewController() && grid->thumbViews().size() == 1; }));
    driver->advance(UINavigationController::kTransitionDuration);
    picture("photos-after-delete");
}

// The collage entry's albums open the chooser; two photos make the collage
// in the detail pane.
std::shared_ptr<PuzzleViewController> ApplicationWalk::makeACollage() {
    // Some of the early returns below give null without a message of their own. The caller's
    // assertion on the result reports these.
    tapMasterRow("拼图");
    const auto popover = RootViewController::shareRootViewController()->puzzlePopover();
    EXPECT_TRUE(popover && popover->isPopoverVisible()) << "the collage entry opens the albums";
    if (!popover) return nullptr;
    const auto albums = inPopover<ApAlbumPickerController>(*popover);
    if (!albums || !waitFor([&] { return albums->title() == "选择照片"; })) return nullptr;
    if (!openSavedPhotos(*driver, *albums->tableView())) return nullptr;
    const auto chooser = inPopover<SelectPhotoViewController>(*popover);
    if (!chooser || !waitFor([&] { return chooser->view()->isUserInteractionEnabled(); })) return nullptr;
    // Cells are fetched only after the delay of the second reload has passed, since a reload may
    // replace them and the taps would go to buttons no longer on screen.
    driver->advance(SelectPhotoViewController::kSecondReloadDelay);
    // A cast to a reference throws when the cell is of another type, so a wrong cell ends the test
    // here and does not slip through as null.
    auto& firstRow = dynamic_cast<PhotoTableCell&>(*chooser->tableView()->cellForRowAtIndexPath(NSIndexPath(0, 0)));
    // Taps every thumbnail of the first row, which relies on that row holding the two saved photos
    // and no others.
    for (const auto& thumbnail : firstRow.thumbnailButtons()) driver->tap(*thumbnail);
    picture("collage-chosen");
    driver->tapBarItem(*chooser->navigationItem().rightBarButtonItem());
    driver->advance(1);
    return detail<PuzzleViewController>();
}

// The editor's bars are a point wider than the detail pane beside the
// master column, so the screen's edge cuts that point.
void ApplicationWalk::markTheCollageBars() {
    // Three kinds of view are let off: one whose frame equals the toolbar's exactly, a
    // CommonScrollView, and a direct child of one. A view without a parent gives a null pointer,
    // and the cast of null is simply false.
    driver->layoutCheck().markMeantToClipWhere([](const UIView& view) {
        const auto bar = view.superview();
        return view.frame() == PuzzleViewController::kToolbarFrame || dynamic_cast<const CommonScrollView*>(&view) ||
               dynamic_cast<const CommonScrollView*>(bar.get());
    });
}

// As if bound in an earlier session: the share screen's Sina switch then
// signs in from the kept authorization without a browser.
void ApplicationWalk::keepASinaSignIn() {
    auto& sina = loopback->sina();
    const auto now = static_cast<std::int64_t>(platform::Clock::current().wallNow().secondsSince1970);
    // Moves the loopback's clock by the difference, so a clock at 1,000 with the application at
    // 1,500 is advanced by 500. It comes before the token is issued, so that both sides date the
    // token alike.
    sina.clock().advance(now - sina.clock().now());
    // This client sends nothing here. It only carries the token, the user and the expiry into the
    // store, from where the share screen reads them.
    SinaMicroblog client(MicroblogSettings::kSinaConsumer.key, MicroblogSettings::kSinaConsumer.secret, "http://", {});
    client.setAccessToken(sina.issueAccessToken());
    client.setUserID(sina.uid());
    // One hour past the application's present time, so the kept sign-in still counts as current
    // while the collage is posted.
    client.setExpirationDate(platform::Date{static_cast<double>(now + 3600)});
    SinaAuthorizationStore::store(client);
}

void ApplicationWalk::postTheCollage(const PuzzleViewController& collage) {
    // Each choice is found by the base tag plus its own number. Saving uses the bare base, sharing
    // adds kShare.
    driver->tap(*collage.bgImage()->viewWithTag(PuzzleViewController::kChoiceTagBase + PuzzleViewController::kShare));
    driver->advance(UINavigationController::kTransitionDuration);
    const auto share = presented<ShareViewController>();
    ASSERT_TRUE(share) << "the collage goes to the share screen";
    picture("collage-share");
    driver->toggleSwitch(*share->switchWithTag(ShareViewController::kSinaTag));
    ASSERT_TRUE(waitFor([&] { return alertSays(ShareViewController::kSinaSignedInText); }));
    // The sign-in alert has to be closed before the text is typed, as it lies over the share
    // screen.
    driver->pressAlertButton(ShareAlert::kButton);
    driver->typeInto(*share->messText(), kCollageText);
    picture("collage-share-written");
    driver->tapBarItem(*share->navigationItem().rightBarButtonItem());
    ASSERT_TRUE(waitFor([&] { return alertSays(ShareViewController::kSharedText); }));
    // Exactly one status: none would mean that the success alert came without a post, and two that
    // the collage was sent twice.
    ASSERT_EQ(loopback->sina().timeline().size(), 1u);
    EXPECT_EQ(loopback->sina().timeline().statuses()[0].text, kCollageText);
    EXPECT_TRUE(loopback->sina().timeline().statuses()[0].picture);
    picture("collage-posted");
    driver->pressAlertButton(ShareAlert::kButton);
    driver->tapBarItem(*share->navigationItem().leftBarButtonItem());
    driver->advance(UINavigationController::kTransitionDuration);
    EXPECT_FALSE(delegate->splitViewController()->presentedViewController());
}

void ApplicationWalk::saveAndShareACollage() {
    // The exceptions are registered before any collage screen opens, so the layout check knows
    // them from the first picture on.
    MeantClipping::markCollageScreens(driver->layoutCheck());
    markTheCollageBars();
    const auto collage = makeACollage();
    ASSERT_TRUE(collage) << "two chosen photos make the collage";
    picture("collage");
    driver->tap(*collage->saveButton());
    picture("collage-choices");
    auto& saveChoice = *collage->bgImage()->viewWithTag(PuzzleViewController::kChoiceTagBase);
    driver->tap(saveChoice);
    const auto& saveLabel = dynamic_cast<UILabel&>(*saveChoice.viewWithTag(PuzzleViewController::kLabelTagBase));
    // The label inside the tapped choice changes its own text, so the reference taken once can be
    // polled until the upload is reported.
    ASSERT_TRUE(waitFor([&] { return saveLabel.text() == PuzzleViewController::kSavedText; }));
    // Looked up by the collage's own name with ".png" added, so an image name "a" must be stored
    // exactly once as "a.png".
    EXPECT_EQ(cloud->store().contentsNamed(collage->imageName() + ".png").size(), 1u) << "the collage is uploaded";
    picture("collage-saved");

    // It must be a named object: an unnamed one would be destroyed at the end of this statement
    // and switch the clients back before the sign-in and the post.
    const LoopbackMicroblogs microblogs(server);
    keepASinaSignIn();
    ASSERT_NO_FATAL_FAILURE(postTheCollage(*collage));
    driver->tap(*collage->bgImage()->viewWithTag(PuzzleViewController::kCloseTag));
    driver->settle();
}

// The video's first tap downloads it under a progress screen, which hands
// the finished file to the player.
void ApplicationWalk::downloadAndPlayAVideo() {
    // The clip is made in the walk's own folder and only its bytes go to the cloud, so the
    // application has no copy and has to download it.
    const AudioFixtures clips(folder.path());
    cloud->store().addContent(cloud->store().systemCatalogID("00019700101000000062"), kVideoName,
                              AudioFixtures::contents(clips.videoClip("sunset.mp4", 2.0, 160, 90, 0)));
    tapMasterRow("视频");
    const auto videos = detail<CloudMovieViewController>();
    ASSERT_TRUE(videos) << "the video row opens the cloud videos";
    ASSERT_TRUE(waitFor([&] { return !videos->progressHUD() && videos->scrollView()->thumbViews().size() == 1; }));
    picture("videos");
    ASSERT_NO_FATAL_FAILURE(selectInTheGrid(*videos, "videos-multi-select"));
    driver->tap(*videos->scrollView()->thumbViews().front());
    driver->advance(UINavigationController::kTransitionDuration);
    const auto loading = detail<CloudMovieDownLoadPreVC>();
    ASSERT_TRUE(loading) << "a video not yet here is downloaded first";
    picture("video-downloading");
    // Nothing is tapped in between: the progress screen presents the player by itself once the
    // file is complete.
    ASSERT_TRUE(waitFor([&] { return loading->presentedViewController() != nullptr; }));
    const auto player = std::dynamic_pointer_cast<platform::media::MPMoviePlayerViewController>(
        loading->presentedViewController());
    ASSERT_TRUE(player);
    // One second into a two-second clip, so playback has moved on from zero and has not yet
    // reached the end.
    driver->advance(1);
    EXPECT_GT(player->moviePlayer()->currentPlaybackTime(), 0) << "the downloaded video plays";
    picture("video-playing");
    driver->tap(*player->doneButton());
    // Compares with the list kept from before, so closing the player must also remove the progress
    // screen and bring back the same list, not a new one.
    ASSERT_TRUE(waitFor([&] { return detail<CloudMovieViewController>() == videos; }));
}

}  // namespace velora::testsupport

/*
 * Taps through the collage editor's save and share panel and checks what each choice leaves
 * behind. The fixture puts an editor with two one-colour pictures into a split view; a test opens
 * the panel, taps a choice and then waits for the upload queue, the button's label or an alert to
 * change. The results are read back from the sync folders, the photo library, the session's photo
 * records and the cloud store, which the editor and uploader have filled by then. Faults such as a
 * closed connection, a refused album or a missing network are set before the tap on the choice,
 * because the save starts with it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/photos/collage/PuzzleViewController.h"
#include "Classes/session/Common.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/sharing/ShareViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "support/transport/RetriedRequests.h"
#include "support/app/MeantClipping.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/stores/SavedPhotos.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

using P = PuzzleViewController;
using platform::stores::AssetsLibrary;
using testsupport::kDroppedAndRetried;
using testsupport::TestPictures;
using testserver::TransferFaults;

// The transport sends a request once more when its connection drops.

UIImageRef solidPhoto(std::uint32_t rgb) {
    // The generator ignores its coordinates, so the whole picture has one colour. The save test
    // relies on this when it compares single pixels of the finished collage with a constant.
    return UIImage::imageWithCGImage(TestPictures::make(400, 600, [rgb](int, int) { return TestPictures::opaque(rgb); }),
                                     1, UIImageOrientation::Up);
}

// Keeps the editor and its split view for one test; googletest builds a new fixture for each, so
// no panel state carries over between them. The session, cloud, uploader, network and screen
// driver come from the base fixture.
class PuzzleSaveAndShareTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<P> editor = std::make_shared<P>();
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();

    // The base runs first because the later steps use its screen driver, session and cloud. The
    // pictures go in before the editor reaches the window, so its view opens with both of them.
    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markCollageScreens(screenDriver.layoutCheck());
        session.setPhotoCatalogID(cloud->store().systemCatalogID("00019700101000000061"));
        editor->getAllImage({solidPhoto(0xcc3333), solidPhoto(0x3333cc)});
        // The master column leaves the editor its 817 points beside the divider.
        split->setMasterColumnWidth(206);
        // An empty controller fills the master column. The editor is the detail, inside a
        // navigation controller.
        split->setViewControllers({std::make_shared<UIViewController>(), std::make_shared<UINavigationController>(editor)});
        screenDriver.keyWindow()->setRootViewController(split);
        screenDriver.settle();
    }
    void TearDown() override {
        // Taking the screens off the window comes before the base's teardown, while the services
        // they use are still up.
        screenDriver.keyWindow()->setRootViewController(nullptr);
        TransferScreenFixture::TearDown();
    }

    void openPanel() { screenDriver.tap(*editor->saveButton()); }
    // Finds a panel control by its tag. The result is dereferenced unchecked, so the panel must be
    // open and the tag must exist in it.
    UIView& control(int tag) { return *editor->bgImage()->viewWithTag(tag); }
    // The save choice is number 0, so its own tag and its label's tag are the bare bases. A view
    // of another type under that tag would throw std::bad_cast rather than give a wrong text.
    std::string saveLabel() { return dynamic_cast<UILabel&>(*control(P::kChoiceTagBase).viewWithTag(P::kLabelTagBase)).text(); }
    // Gathers the texts of all visible alerts in order, so comparing the whole list also shows
    // that no second alert is up.
    std::vector<std::string> alertMessages() const {
        std::vector<std::string> messages;
        for (const auto& alert : UIAlertView::visibleAlerts()) messages.push_back(alert->message());
        return messages;
    }
    // The queue's timers run on the driver's clock.
    bool pumpWithClock(const std::function<bool()>& done) {
        // Alternates real run loop time with steps of the driver's clock, as an upload needs both.
        // 200 rounds allow up to 200 × 50 ms = 10 s of real waiting and 200 × 0.1 s = 20 s on the
        // driver's clock before the wait gives up.
        for (int step = 0; step < 200; ++step) {
            if (RunLoop::main().runUntil(done, std::chrono::milliseconds(50))) return true;
            screenDriver.advance(0.1);
        }
        return false;
    }
    // Returns the photo URL of the first record with this content id. An empty result means that
    // no photo was recorded for the upload, which the refusal test expects.
    std::optional<std::string> recordedPhotoOf(const std::string& contentID) const {
        for (const auto& record : session.localPhotoURLArr().records()) {
            if (record.contentID == contentID) return record.photoURL;
        }
        return std::nullopt;
    }
    // One save uses the same file name in each of the folders, so only the folder varies here. A
    // path that cannot be formed becomes an empty string, and an existence check on that is false.
    std::string fileOf(const std::optional<std::string>& folder) {
        return SyncFolders::fileIn(folder, editor->imageName() + ".png").value_or("");
    }
};

TEST_F(PuzzleSaveAndShareTest, ThePanelCoversTheSplitViewAndClosesToAFreshOne) {
    openPanel();
    ASSERT_TRUE(editor->showType());
    // The dimmer hangs on the split view's own view rather than the editor's, so it covers the
    // master column as well. It also stays tappable while the editor's view beneath takes no
    // touches.
    EXPECT_EQ(editor->blackView()->superview(), split->view());
    EXPECT_EQ(editor->blackView()->frame(), P::kDimmerFrame);
    EXPECT_EQ(editor->bgImage()->frame(), P::kPanelFrame);
    EXPECT_FALSE(editor->view()->isUserInteractionEnabled());
    EXPECT_EQ(control(P::kCloseTag).frame(), P::kCloseFrame);
    const char* labels[] = {"保存到云端", "分享到社区", "继续拼图", "返回首页"};
    for (int k = 0; k < 4; ++k) {
        auto& choice = control(P::kChoiceTagBase + k);
        // The choices stand 55 points apart and are 45 high, which leaves gaps of 10: their tops
        // lie at 45, 100, 155 and 210.
        EXPECT_EQ(choice.frame(), (CGRect{{15, 45 + 55 * static_cast<CGFloat>(k)}, {245, 45}}));
        EXPECT_EQ(dynamic_cast<UILabel&>(*choice.viewWithTag(P::kLabelTagBase + k)).text(), labels[k]);
        EXPECT_EQ(choice.viewWithTag(P::kIconTagBase + k)->frame(), (CGRect{{5, 5}, {40, 32}}));
    }
    EXPECT_EQ(screenDriver.layoutFindings(), "");

    // Each of these three controls must take the panel down and give the editor its touches back.
    for (int closing : {P::kCloseTag, P::kChoiceTagBase + P::kContinue, P::kChoiceTagBase + P::kLeave}) {
        // The first round uses the panel opened above. Later rounds find it closed and need a new
        // one, which shows that closing leaves the editor able to build it again.
        if (!editor->showType()) openPanel();
        screenDriver.tap(control(closing));
        EXPECT_FALSE(editor->showType()) << closing;
        EXPECT_FALSE(editor->blackView()) << closing;
        EXPECT_TRUE(editor->view()->isUserInteractionEnabled()) << closing;
    }
}

TEST_F(PuzzleSaveAndShareTest, SavingWritesThreeFilesAndTheAlbumCopyAndUploadsTheCollage) {
    openPanel();
    // Later checks compare with this count instead of zero, so tasks already in the queue do not
    // disturb them.
    const std::size_t queued = uploader.uploadInfos().size();
    screenDriver.tap(control(P::kChoiceTagBase));
    auto& button = dynamic_cast<UIControl&>(control(P::kChoiceTagBase));
    // The button goes off with the tap itself, before the upload is waited for, so a second tap
    // cannot start another save.
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(dynamic_cast<UIImageView&>(*button.viewWithTag(P::kIconTagBase)).image()->name(), P::kSavingIcon);

    // An alert ends the wait too. A failed save then stops here at once, and the next check prints
    // the alert's text instead of only running out of time.
    ASSERT_TRUE(pumpUntil([&] { return uploader.uploadInfos().size() > queued || !alertMessages().empty(); }));
    ASSERT_EQ(uploader.uploadInfos().size(), queued + 1) << ::testing::PrintToString(alertMessages());
    const auto& info = *uploader.uploadInfos().back();
    EXPECT_EQ(info.type(), P::kUploadTypePhoto);
    EXPECT_EQ(info.parentCatalogID(), session.photoCatalogID());
    // The special mark goes with a collage that the album accepted. It leads to the photo record
    // checked at the end; the refusal test below covers the opposite case.
    EXPECT_TRUE(info.isSpecialTask()) << "the album took the collage";
    ASSERT_EQ(info.fileCount(), 1u);
    EXPECT_EQ(info.uploadContentInfos()[0]->contentDesc(), P::kUploadDescription);
    EXPECT_EQ(info.uploadContentInfos()[0]->filePath(), fileOf(SyncFolders::photoFolder()));

    const auto upload = ImageDecoder::decode(TestPictures::readFile(fileOf(SyncFolders::photoFolder())));
    ASSERT_TRUE(upload);
    // 362 by 476 is the size of the frame picture in the editor, so the collage is written at one
    // pixel per point.
    EXPECT_EQ(upload.image->pixelWidth(), 362);
    EXPECT_EQ(upload.image->pixelHeight(), 476);
    // The middle of the picture is at x = 181, so 90 samples the left tile and 270 the right one.
    // The tolerance of 8 allows for small colour changes from scaling and encoding.
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(*upload.image, 90, 240), TestPictures::opaque(0xcc3333), 8));
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(*upload.image, 270, 240), TestPictures::opaque(0x3333cc), 8));
    // Two pixels from the left edge the frame must show, so the red of the tile may not come even
    // within 40 there.
    EXPECT_FALSE(TestPictures::near(TestPictures::pixelAt(*upload.image, 2, 240), TestPictures::opaque(0xcc3333), 40))
        << "the frame lies over the tiles";
    const auto small = TestPictures::readFile(fileOf(SyncFolders::cellFolder()));
    // The length is asserted first because the next line reads a byte. A JPEG file starts with
    // 0xFF, a PNG file with 0x89, so this byte tells the two apart whatever the file name says.
    ASSERT_GE(small.size(), 2u);
    EXPECT_EQ(small[0], 0xFF) << "the small thumbnail is JPEG under a .png name";
    EXPECT_TRUE(std::filesystem::exists(fileOf(SyncFolders::thumbnailFolder())));
    EXPECT_EQ(testsupport::savedPhotos().size(), 1u);

    ASSERT_TRUE(pumpWithClock([&] { return saveLabel() == P::kSavedText || !alertMessages().empty(); }));
    EXPECT_EQ(saveLabel(), P::kSavedText);
    EXPECT_TRUE(alertMessages().empty());
    // The button stays off after success as well. Another save needs a newly opened panel, as the
    // test that saves twice shows.
    EXPECT_FALSE(button.isEnabled());

    // The upload is recorded as the album's copy, so the backup skips it.
    const auto uploaded = cloud->store().contentsNamed(editor->imageName() + ".png");
    ASSERT_EQ(uploaded.size(), 1u);
    // The record needs a wait of its own, since the lookup that makes it runs a second after the
    // server's answer and can come later than the label.
    ASSERT_TRUE(pumpWithClock([&] { return recordedPhotoOf(uploaded[0].contentID).has_value(); }));
    const std::string albumCopy = testsupport::savedPhotos().at(0)->defaultRepresentation().url();
    EXPECT_EQ(recordedPhotoOf(uploaded[0].contentID), albumCopy);
    // For a recorded photo isNeedUpload answers with the content id of its upload. For a photo
    // without a record the refusal test expects an empty answer.
    EXPECT_EQ(Common::sharedManager().isNeedUpload(albumCopy), uploaded[0].contentID);
}

// Not special, so no photo is recorded for the upload: the library's
// newest photo, another one, would count as uploaded and the backup would
// skip it.
TEST_F(PuzzleSaveAndShareTest, AnAlbumThatRefusesTheCollageRecordsNoPhotoForItsUpload) {
    session.localPhotoURLArr().replace({});  // an earlier test's, under the same content id
    // This green picture is the bait: with the collage refused it is the newest photo in the
    // library, the one a wrong lookup would pick.
    testsupport::PhotoLibraryFixture::addPhoto("", "older.jpg", TestPictures::opaque(0x00ff00), "2013:05:01 09:00:00");
    openPanel();
    const std::size_t queued = uploader.uploadInfos().size();
    // Access is refused before the tap, so the album turns the collage down while the files and
    // the upload go on.
    AssetsLibrary::setAuthorizationStatus(AssetsLibrary::AuthorizationStatus::Denied);
    screenDriver.tap(control(P::kChoiceTagBase));
    ASSERT_TRUE(pumpUntil([&] { return uploader.uploadInfos().size() > queued; }));
    // Access returns once the task is queued. A lookup made by mistake could then find the older
    // photo, and the record check below would show it.
    AssetsLibrary::setAuthorizationStatus(AssetsLibrary::AuthorizationStatus::Authorized);
    EXPECT_FALSE(uploader.uploadInfos().back()->isSpecialTask());
    EXPECT_EQ(uploader.uploadInfos().back()->uploadContentInfos()[0]->contentDesc(), P::kUploadDescription);
    ASSERT_TRUE(pumpWithClock([&] { return saveLabel() == P::kSavedText; }));
    const auto uploaded = cloud->store().contentsNamed(editor->imageName() + ".png");
    ASSERT_EQ(uploaded.size(), 1u);

    // A special upload's lookup would run a second after the server's answer.
    screenDriver.advance(2);
    // The result is ignored on purpose, because this wait should run its full 300 ms without a
    // record appearing. The next line makes the check.
    RunLoop::main().runUntil([&] { return recordedPhotoOf(uploaded[0].contentID).has_value(); },
                             std::chrono::milliseconds(300));
    EXPECT_FALSE(recordedPhotoOf(uploaded[0].contentID));
    const auto album = testsupport::savedPhotos();
    ASSERT_EQ(album.size(), 1u) << "only the older photo";
    EXPECT_FALSE(Common::sharedManager().isNeedUpload(album[0]->defaultRepresentation().url()));
}

// The same collage again: the server holds it, so the upload ends at once.
// The editor then waits for nothing, and a later upload's failure is none
// of its business.
TEST_F(PuzzleSaveAndShareTest, SavingAgainWhatTheServerHoldsEndsSavedAndLeavesOtherUploadsAlone) {
    // The first round uploads the collage and the second meets the copy the server already holds.
    // Both must end with the saved text and without an alert.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        openPanel();
        screenDriver.tap(control(P::kChoiceTagBase));
        ASSERT_TRUE(pumpWithClock([&] { return saveLabel() == P::kSavedText || !alertMessages().empty(); }));
        EXPECT_TRUE(alertMessages().empty()) << ::testing::PrintToString(alertMessages());
        // Closing here lets the next round open a new panel whose save button is enabled again.
        screenDriver.tap(control(P::kCloseTag));
    }
    EXPECT_EQ(editor->progressHUD()->alpha(), 0);
    // Both notices are posted by hand after the saves have ended. An editor still waiting for an
    // upload would take the failure as its own and raise an alert.
    NotificationCenter::defaultCenter().post(Uploader::kUploadFailTaskNotification);
    NotificationCenter::defaultCenter().post(Uploader::kUploadSingleFinishedNotification);
    EXPECT_TRUE(alertMessages().empty()) << ::testing::PrintToString(alertMessages());
}

TEST_F(PuzzleSaveAndShareTest, AFailedUploadSaysSoAndKeepsTheButtonSpent) {
    // A single dropped connection would be healed by the transport's second try and the upload
    // would succeed. The fault therefore has to last for the retry as well.
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Close, 100, kDroppedAndRetried);
    openPanel();
    screenDriver.tap(control(P::kChoiceTagBase));
    ASSERT_TRUE(pumpWithClock([&] { return !alertMessages().empty(); }));
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{P::kFailedText}));
    // Only a finished upload changes the label. After a failure it keeps the first text, while the
    // button below stays off.
    EXPECT_EQ(saveLabel(), "保存到云端");
    EXPECT_FALSE(dynamic_cast<UIControl&>(control(P::kChoiceTagBase)).isEnabled());
    EXPECT_EQ(editor->progressHUD()->alpha(), 0);
}

// Wi-Fi-only backup on a cellular network: the queue's own alert, the
// files and the album copy stay, nothing is queued.
TEST_F(PuzzleSaveAndShareTest, OnACellularNetworkWithWifiOnlyNothingIsQueued) {
    // Reachable together with WWAN means that there is a connection but it is cellular, so only
    // the Wi-Fi setting can hold the upload back.
    network->setFlags(platform::net::kReachabilityFlagReachable | platform::net::kReachabilityFlagIsWWAN);
    UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
    const std::size_t queued = uploader.uploadInfos().size();
    openPanel();
    screenDriver.tap(control(P::kChoiceTagBase));
    ASSERT_TRUE(pumpUntil([&] { return !alertMessages().empty(); }));
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->title(), P::kHintTitle);
    // The queue refuses the task, yet the album copy and the file checked below exist, so writing
    // them does not depend on the upload being accepted.
    EXPECT_EQ(uploader.uploadInfos().size(), queued);
    EXPECT_EQ(testsupport::savedPhotos().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(fileOf(SyncFolders::photoFolder())));
    EXPECT_EQ(editor->progressHUD()->alpha(), 0);
}

TEST_F(PuzzleSaveAndShareTest, OfflineTheUploadWaitsAndSaysSo) {
    // No flags at all means no reachable network. The save then answers with the offline text and
    // the label stays as it was, since nothing has been uploaded.
    network->setFlags(0);
    openPanel();
    screenDriver.tap(control(P::kChoiceTagBase));
    ASSERT_TRUE(pumpUntil([&] { return !alertMessages().empty(); }));
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{P::kOfflineText}));
    EXPECT_EQ(saveLabel(), "保存到云端");
}

TEST_F(PuzzleSaveAndShareTest, SharingWritesTheCollageAndOpensTheShareScreenWithIt) {
    openPanel();
    screenDriver.tap(control(P::kChoiceTagBase + P::kShare));
    screenDriver.settle();
    // The split view controller presents the share screen, wrapped in a navigation controller of
    // its own. Both casts are asserted, because the lines after them dereference the results.
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(split->presentedViewController());
    ASSERT_TRUE(navigation);
    auto share = std::dynamic_pointer_cast<ShareViewController>(navigation->topViewController());
    ASSERT_TRUE(share);
    // Sharing hands over the full-size file from the photo folder, the same one that a save
    // uploads.
    EXPECT_EQ(share->imagePath(), fileOf(SyncFolders::photoFolder()));
    EXPECT_TRUE(std::filesystem::exists(share->imagePath()));
    EXPECT_TRUE(editor->showType()) << "sharing leaves the panel open";
}

}  // namespace
}  // namespace velora::app

/*
 * Works the master list by touch and by notification and checks which screen rows 0 to 11 open,
 * where it appears and which row is remembered. A tap goes through the row's button, tagged
 * kRowTagBase plus the row, and starts a pause in which further taps are dropped; the result is
 * then found in the detail column, a popover or a sheet. Two session flags steer this: one shuts
 * out other rows during the pause, the other tells whether a content screen fills the detail
 * column. Both belong to the process, so TearDown() clears them. Later tests post notices or call
 * the split-view callbacks directly.
 */
#include "Classes/shell/RootViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Classes/contacts/ContactsViewController.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/DocViewController.h"
#include "Classes/media/EBookViewController.h"
#include "Classes/media/MyMusicListView.h"
#include "Classes/media/MyMusicPlayController.h"
#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/movies/CloudMovieViewController.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/photos/collage/PuzzleViewController.h"
#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "Classes/photos/picker/TakePhotoUploadViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/shell/BigImageViewController.h"
#include "Classes/shell/BlankViewController.h"
#include "Classes/shell/CloudAppViewController.h"
#include "Classes/shell/MasterListCell.h"
#include "Classes/shell/TransferBadge.h"
#include "Classes/shell/settings/SettingViewController.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/app/MeantClipping.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using platform::net::kReachabilityFlagIsWWAN;
using platform::net::kReachabilityFlagReachable;

// The master list beside a first detail page, in the split view of the
// key window, on the loopback with the account signed in.
class RootViewControllerTest : public testsupport::FileManagerLoopbackFixture {
protected:
    // The driver and the manual network are made with the fixture object, so both are in place
    // before SetUp() runs. Members are destroyed in reverse order, so the driver outlasts the
    // screens.
    testsupport::ScreenDriver driver;
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();
    std::shared_ptr<RootViewController> master;
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    int popNotices = 0;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        testsupport::MeantClipping::markWidgets(driver.layoutCheck());
        testsupport::MeantClipping::markTransferScreens(driver.layoutCheck());
        testsupport::MeantClipping::markSettingsSheet(driver.layoutCheck());
        // The screens the rows open are laid out in their own tests.
        driver.layoutCheck().markMeantToClipWhere([this](const UIView& view) {
            // The detail column is looked up at each call because opening a row can replace it,
            // and `split` is null once TearDown() has dropped it. isViewLoaded() comes before
            // view(), since asking for the view of a page not yet shown would load it.
            return split && split->viewControllers().size() > 1 && split->viewControllers()[1]->isViewLoaded() &&
                   view.isDescendantOfView(split->viewControllers()[1]->view().get());
        });
        session.setIsButtonSelectedFlag(false);
        session.setOnline("1");
        master = RootViewController::make();
        split->setViewControllers({std::make_shared<UINavigationController>(master),
                                   std::make_shared<UINavigationController>(std::make_shared<UIViewController>())});
        split->setMasterColumnWidth(RootViewController::kColumnWidth);
        split->setDelegate(master);
        driver.keyWindow()->setRootViewController(split);
        driver.layoutCheck().markMeantToClip(master->spaces());
        driver.settle();
        // Registered after the first settle, so the count covers the test's own actions.
        NotificationCenter::defaultCenter().addObserver(this, RootViewController::kRootViewPopViewNotification,
                                                        nullptr, [this](const Notification&) { ++popNotices; });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        testsupport::dismissVisibleAlerts();
        // The photo access and the Wi-Fi setting outlive a test, so they are put back here, where
        // it also happens after a failed assertion.
        platform::stores::AssetsLibrary::setAuthorizationStatus(platform::stores::AssetsLibrary::AuthorizationStatus::Authorized);
        UserDefaults::standardUserDefaults().removeObjectForKey(UpDownloaderCommon::kWifiBackupKey);
        // What the master list installed for the music strip and the sign-outs.
        MyMusicPlayController::setMusicScreenSource(nullptr);
        Common::sharedManager().setSignOutScreens({});
        // The window lets go of the split view first, and the split view holds the master list in
        // its first column. Dropping them in this order lets the screens end before the base
        // fixture takes the loopback down.
        driver.keyWindow()->setRootViewController(nullptr);
        split.reset();
        master.reset();
        // The shared master list would keep this test's screens, and their observers, for the next test.
        RootViewController::releaseShared();
        // A row's tap holds the others for a second; released before the
        // second is up, the list never lets go, and no later list takes a tap.
        session.setIsButtonSelectedFlag(false);
        session.setRootPopNotification(false);
        session.setOnline(std::nullopt);
        FileManagerLoopbackFixture::TearDown();
    }

    // Lets the screen shown finish its requests: meanwhile it shuts the
    // window to touches.
    void waitForTheScreen() {
        // A window that is already open costs no step. Otherwise each step lets the exchanges on
        // the loopback finish and then moves the clock by 0.1 s for whatever waits on a timer, 200
        // times at most, or 20 s of the driver's clock.
        for (int step = 0; step < 200 && !windowTakesTouches(); ++step) {
            testsupport::QuietNetwork::settleExchanges();
            driver.advance(0.1);
        }
        ASSERT_TRUE(windowTakesTouches());
    }
    // Taps the row's button and lets the tap pause and the album probe pass.
    void tapRow(int row) {
        waitForTheScreen();
        // The button is found by its tag among the table's views, so the row's cell has to be in
        // the list at that moment.
        auto button = master->tableView()->viewWithTag(RootViewController::kRowTagBase + row);
        ASSERT_NE(button, nullptr) << row;
        driver.tap(*button);
        // Going 0.1 s past the pause matters for the next tap as well, which would be dropped if
        // it came within it.
        driver.advance(RootViewController::kTapPauseSeconds + 0.1);
    }
    // Looked up anew at each call, because the whole navigation controller in column 1 can be
    // replaced and not only its top screen.
    std::shared_ptr<UINavigationController> detailNavigation() const {
        return std::dynamic_pointer_cast<UINavigationController>(split->viewControllers().at(1));
    }
    std::shared_ptr<UIViewController> detail() const { return detailNavigation()->topViewController(); }
    // Counts only requests under one prefix of the service, so other traffic on the loopback does
    // not disturb a before-and-after comparison.
    std::size_t sentCount() { return requestsTo(testserver::CloudService::kDevAppPrefix).size(); }
    bool windowTakesTouches() const { return UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled(); }
};

TEST_F(RootViewControllerTest, TwelveRowsEachWithItsButtonPictureAndTitle) {
    ASSERT_EQ(master->tableView()->numberOfRowsInSection(0), RootViewController::kRowCount);
    EXPECT_EQ(master->rowTitleItems().front(), "文件管理");
    EXPECT_EQ(master->rowTitleItems().back(), "设置");
    // Titles and pictures are parallel lists indexed by row, so entry 10 is the picture of the
    // transfer row.
    EXPECT_EQ(master->rowImageItems()[10], "tranManage");
    const auto cell = master->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0));
    ASSERT_NE(cell, nullptr);
    // Tag 204 is the base of 200 plus row 4. The button is 207 points wide, as wide as the master
    // column, so a touch anywhere across the row reaches it.
    const auto button = std::dynamic_pointer_cast<UIButton>(cell->contentView()->viewWithTag(204));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), (CGRect{{0, 0}, {207, 48}}));
    EXPECT_NE(driver.viewWithText("文档"), nullptr);
    // -1 stands for no choice yet; 0 could not, because row 0 is a real row.
    EXPECT_EQ(master->selectedRow(), -1);
    EXPECT_EQ(master->oldShowSelectedRow(), -1);
    ASSERT_NE(master->myMusicController(), nullptr);
    EXPECT_EQ(master->myMusicController()->superview(), master->view());
}

// Each row's screen, where it shows, the flag for the content screens and
// the row remembered.
TEST_F(RootViewControllerTest, EachRowOpensItsScreen) {
    struct Case {
        int row;
        std::function<bool(const std::shared_ptr<UIViewController>&)> isScreen;
        bool popNotification;
    };
    // The null pointer passed in carries only its type and is never dereferenced. The result is a
    // check that casts a screen to that type, and a null screen gives false.
    const auto is = [](auto* kind) {
        return [](const std::shared_ptr<UIViewController>& screen) {
            return std::dynamic_pointer_cast<std::remove_pointer_t<decltype(kind)>>(screen) != nullptr;
        };
    };
    const Case cases[] = {
        {1, is(static_cast<CloudViewController*>(nullptr)), true},
        {2, is(static_cast<CloudMovieViewController*>(nullptr)), true},
        {3, is(static_cast<MyMusicListView*>(nullptr)), true},
        {4, is(static_cast<DocViewController*>(nullptr)), true},
        {5, is(static_cast<EBookViewController*>(nullptr)), true},
        {6, is(static_cast<ContactsViewController*>(nullptr)), false},
        {7, is(static_cast<CloudAppViewController*>(nullptr)), false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what the row should leave, so a row that does not set
        // it fails the check.
        session.setRootPopNotification(!c.popNotification);
        tapRow(c.row);
        EXPECT_TRUE(c.isScreen(detail())) << c.row;
        EXPECT_EQ(session.rootPopNotification(), c.popNotification) << c.row;
        // The tap is recorded in two forms: this is the plain row, while selectIndex() below is
        // the button's tag, for example 1 and 201.
        EXPECT_EQ(master->oldShowSelectedRow(), c.row);
        EXPECT_EQ(master->selectIndex(), RootViewController::kRowTagBase + c.row);
    }

    // Row 11 is kept out of the table above because its screen is presented over the list and not
    // placed in the detail column.
    tapRow(11);
    const auto sheet = std::dynamic_pointer_cast<UINavigationController>(master->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SettingViewController>(sheet->topViewController()), nullptr);
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::FormSheet);
    EXPECT_EQ(master->oldShowSelectedRow(), 7) << "the settings row is not remembered";
}

// A quick drag moves rows out of the list at once and the bounce brings
// them back; the table hands cells back last in first out, so a cell may
// come back at another row.
TEST_F(RootViewControllerTest, RowsThatBounceOutAndBackShowAndOpenTheirOwnScreens) {
    UITableView& table = *master->tableView();
    const auto drag = [&](CGFloat by) {
        const CGPoint centre = driver.screenCenterOf(table);
        // The drag runs from the middle of the table. The 1.5 s after it let the bounce end, so
        // the next drag starts from a list at rest.
        driver.drag(table, {centre.x, centre.y + by}, 1);
        driver.advance(1.5);
    };
    // Pulling down takes the lower rows out and pulling up takes the upper ones, so cells from
    // both ends are handed back for reuse.
    drag(400);
    drag(-400);
    for (int row = 0; row < RootViewController::kRowCount; ++row) {
        const auto cell =
            std::dynamic_pointer_cast<MasterListCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        ASSERT_NE(cell, nullptr) << row;
        // A reused cell has to take on both the title and the tag of its new row. The title is
        // what the user sees, but the tag decides which screen a tap opens, so one could be right
        // without the other.
        EXPECT_EQ(cell->titleLabel()->text(), master->rowTitleItems()[static_cast<std::size_t>(row)]) << row;
        EXPECT_EQ(cell->button()->tag(), RootViewController::kRowTagBase + row) << row;
    }
    EXPECT_EQ(table.contentOffset(), (CGPoint{0, 0}));

    driver.tapRow(table, NSIndexPath::indexPathForRow(9, 0));
    driver.advance(RootViewController::kTapPauseSeconds + 0.1);
    ASSERT_NE(master->puzzlePopover(), nullptr) << "the collage row opens its picker";
    // The popover is closed so that the next tap meets the list alone.
    master->puzzlePopover()->dismissPopoverAnimated(false);
    driver.tapRow(table, NSIndexPath::indexPathForRow(11, 0));
    const auto sheet = std::dynamic_pointer_cast<UINavigationController>(master->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SettingViewController>(sheet->topViewController()), nullptr);
}

// The rows act when touched: a drag that starts on one scrolls the list and
// opens nothing, fast or slow; a tap still opens the row.
TEST_F(RootViewControllerTest, ADragOnTheListOpensNoRowAndATapStillDoes) {
    UITableView& table = *master->tableView();
    const auto photoRow = master->tableView()->viewWithTag(RootViewController::kRowTagBase + 1);
    ASSERT_NE(photoRow, nullptr);
    // Compared by identity below, so even a new page of the same kind in the detail column would
    // count as a row having opened.
    const std::shared_ptr<UIViewController> firstPage = detail();
    struct Case {
        const char* name;
        CGFloat by;
        CGFloat pointsPerSecond;
    };
    // The time of a drag is distance over speed: 200 points at 4000 a second make a flick of 0.05
    // s, at 200 a second a drag of one second.
    for (const Case& c : {Case{"quick, down", 200, 4000}, Case{"quick, up", -200, 4000}, Case{"slow, a second long", 200, 200}}) {
        const CGPoint start = driver.screenCenterOf(*photoRow);
        // The finger goes down on the row's button, so the button is the first to be touched, and
        // the list has to take the touch over once it moves.
        driver.dragWithVelocity(*photoRow, {start.x, start.y + c.by}, c.pointsPerSecond);
        EXPECT_NE(table.contentOffset(), (CGPoint{0, 0})) << c.name << ": the list moved";
        // Waits past the tap pause, so that a screen opened with a delay would be there by now.
        driver.advance(RootViewController::kTapPauseSeconds + 0.1);
        EXPECT_EQ(table.contentOffset(), (CGPoint{0, 0})) << c.name << ": the list settled back";
        EXPECT_EQ(detail(), firstPage) << c.name;
        // Still -1: the drag was not even recorded as the choice of a row.
        EXPECT_EQ(master->selectIndex(), -1) << c.name;
    }
    // The drags must not have left the rows shut, so an ordinary tap has to work straight after
    // them.
    tapRow(1);
    EXPECT_NE(std::dynamic_pointer_cast<CloudViewController>(detail()), nullptr);
}

// While the bounce has the transfer row out of the list, its cell may show
// another row: the count does not go with that cell.
TEST_F(RootViewControllerTest, TheTransferCountStaysOffTheRowsThatTakeTheTransferRowsCell) {
    UITableView& table = *master->tableView();
    ASSERT_NE(master->transferBadge(), nullptr);
    const std::string count = "3";
    // The notice carries the address of the string, which therefore has to live until post()
    // returns. The badge is already up by then, as the next two checks show.
    NotificationCenter::defaultCenter().post(TransferBadge::kUpDownloaderCountNotification, &count);
    ASSERT_NE(master->transferBadge()->countImage(), nullptr);
    ASSERT_FALSE(master->transferBadge()->countImage()->isHidden());
    const auto transferRow = NSIndexPath::indexPathForRow(RootViewController::kTransferRow, 0);
    const CGPoint centre = driver.screenCenterOf(table);
    // Pulling the list down by 400 points pushes the lower rows off the bottom. The clock is not
    // moved before the next check, so the bounce has not yet brought them back.
    driver.drag(table, {centre.x, centre.y + 400}, 1);
    ASSERT_EQ(table.cellForRowAtIndexPath(transferRow), nullptr) << "the drag takes the transfer row out";
    int framesWithTheRowOut = 0;
    // Going one frame at a time leaves no moment of the bounce unchecked. The limit of 500 frames
    // ends the loop if the list does not come back to 0.
    for (int frame = 0; frame < 500 && table.contentOffset().y != 0; ++frame) {
        driver.advance(UIScrollView::kFrameInterval);
        // Adds 1 for each frame in which the transfer row has no cell. A total of 0 would mean the
        // case never came up and the checks in the loop showed nothing, which the check after the
        // loop rules out.
        framesWithTheRowOut += table.cellForRowAtIndexPath(transferRow) == nullptr;
        // Read again in each frame, since the badge's parent may change as the row leaves and
        // returns.
        const auto badgeCell = master->transferBadge()->countImage()->superview();
        for (const NSIndexPath& path : table.indexPathsForVisibleRows()) {
            if (path.row() == RootViewController::kTransferRow) continue;
            EXPECT_NE(table.cellForRowAtIndexPath(path), badgeCell) << "row " << path.row();
        }
    }
    EXPECT_GT(framesWithTheRowOut, 0);
    // At rest the badge must sit in the cell the transfer row has now, which need not be the one
    // it started in, with its count unchanged.
    EXPECT_EQ(master->transferBadge()->countImage()->superview(), table.cellForRowAtIndexPath(transferRow));
    EXPECT_EQ(master->transferBadge()->countLabel()->text(), count);
}

TEST_F(RootViewControllerTest, ASecondTapWithinASecondIsDropped) {
    // tapRow() would wait out the pause, so the driver taps directly. Tags 207 and 208 are rows 7
    // and 8. The second tap comes at 0.5 s and is dropped; the third comes at 0.5 + 0.6 = 1.1 s
    // and is taken.
    driver.tap(*master->tableView()->viewWithTag(207));
    driver.advance(0.5);
    driver.tap(*master->tableView()->viewWithTag(208));
    EXPECT_NE(std::dynamic_pointer_cast<CloudAppViewController>(detail()), nullptr);
    EXPECT_EQ(master->takePhotoUploadPopover(), nullptr);
    EXPECT_EQ(master->selectIndex(), 207);
    driver.advance(0.6);
    driver.tap(*master->tableView()->viewWithTag(208));
    EXPECT_NE(std::dynamic_pointer_cast<BlankViewController>(detail()), nullptr);
    EXPECT_EQ(master->selectIndex(), 208);
}

TEST_F(RootViewControllerTest, TransferRowPostsWhileAContentScreenShowsAndOpensThePopoverOtherwise) {
    // The session flag chooses the way. While it is set the row only posts the pop notice and
    // makes no popover; once it is cleared the row opens the popover and posts nothing, so the
    // count stays at 1.
    session.setRootPopNotification(true);
    tapRow(10);
    EXPECT_EQ(popNotices, 1);
    EXPECT_EQ(master->upDownloadPopover(), nullptr);
    session.setRootPopNotification(false);
    tapRow(10);
    EXPECT_EQ(popNotices, 1);
    ASSERT_NE(master->upDownloadPopover(), nullptr);
    EXPECT_TRUE(master->upDownloadPopover()->isPopoverVisible());
    const auto transfers =
        std::dynamic_pointer_cast<UINavigationController>(master->upDownloadPopover()->contentViewController());
    EXPECT_NE(std::dynamic_pointer_cast<UpDownloaderViewController>(transfers->topViewController()), nullptr);
    EXPECT_EQ(master->oldShowSelectedRow(), 10);
}

TEST_F(RootViewControllerTest, LeavingTheVideoRowPopsItsNavigationToTheRoot) {
    tapRow(2);
    auto videos = detailNavigation();
    // The extra page gives the navigation something to pop: two controllers afterwards mean it was
    // left alone, one means it was popped to its root.
    videos->pushViewController(std::make_shared<UIViewController>(), false);
    driver.advance(1.1);
    tapRow(2);
    EXPECT_EQ(videos->viewControllers().size(), 2u) << "the video row again does not pop";
    // Fetched again because the second tap may have put another navigation controller in the
    // column, and the last check has to look at the one that is being left.
    videos = detailNavigation();
    videos->pushViewController(std::make_shared<UIViewController>(), false);
    tapRow(4);
    EXPECT_EQ(videos->viewControllers().size(), 1u);
}

TEST_F(RootViewControllerTest, FileManagerOpensAtOnceFromTheCachedTree) {
    // The tree is in place before the tap, so the row has nothing to wait for and the window stays
    // open to touches.
    listTree({});
    tapRow(0);
    ASSERT_NE(master->fileManager(), nullptr);
    EXPECT_EQ(detail(), master->fileManager());
    EXPECT_TRUE(windowTakesTouches());
    EXPECT_EQ(session.rootPopNotification(), false);
    EXPECT_EQ(master->oldShowSelectedRow(), 0);
}

TEST_F(RootViewControllerTest, FileManagerWithoutATreeWaitsForItThenListsTheFirstFolder) {
    const std::size_t before = sentCount();
    // The driver taps directly because tapRow() lets time pass, and the shut window and the
    // loading text have to be seen right after the touch.
    driver.tap(*master->tableView()->viewWithTag(200));
    EXPECT_FALSE(windowTakesTouches());
    EXPECT_NE(driver.viewWithText(RootViewController::kLoading), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return windowTakesTouches(); }));
    // The window opens once the tree has come, while the listing of the first folder may still be
    // on its way. idle() lets that finish before the requests are counted.
    idle();
    EXPECT_EQ(sentCount(), before + 2) << "the tree, then the first folder";
    EXPECT_NE(tree.getDropBox(), nullptr);
}

TEST_F(RootViewControllerTest, FileManagerWithTheServiceDownBrowsesOffline) {
    // With no tree in hand and no service the load can only fail, and the row must still show the
    // file manager and open the window again.
    server.stop();
    driver.tap(*master->tableView()->viewWithTag(200));
    ASSERT_TRUE(pumpUntil([&] { return driver.viewWithText(RootViewController::kOfflineBrowsing) != nullptr; }));
    EXPECT_TRUE(windowTakesTouches());
    EXPECT_EQ(detail(), master->fileManager());
    // The offline message is a passing one and must be gone 1.1 s later.
    driver.advance(1.1);
    EXPECT_EQ(driver.viewWithText(RootViewController::kOfflineBrowsing), nullptr);
}

TEST_F(RootViewControllerTest, FinishedTransfersOpenInTheirViewers) {
    // The viewers need a file that exists: the master list does not open a record whose file is
    // gone, as the last part of this test shows by removing it.
    const std::string existing = (folder.path() / "kept.bin").string();
    std::ofstream(existing) << "x";
    // The type decides the viewer: here 0 opens the picture, 1 the movie player, 2 the music list
    // and 3 the document page.
    const auto record = [&](int type, const std::string& path) {
        return std::make_shared<DownloadFinishedTask>("kept.bin", "done", "2026-12-14 10:00:00", nullptr, path, type,
                                                      std::nullopt);
    };
    auto& center = NotificationCenter::defaultCenter();

    // The record is a temporary whose raw pointer goes into the notice. It lives until the whole
    // statement ends, which is long enough because the notice is handled before post() returns.
    center.post(UpDownloaderViewController::kUpDownloaderDidSelectNotification, record(0, existing).get());
    auto shown = std::dynamic_pointer_cast<UINavigationController>(split->presentedViewController());
    ASSERT_NE(shown, nullptr);
    const auto picture = std::dynamic_pointer_cast<BigImageViewController>(shown->topViewController());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image(), existing);
    // The next case is presented on the split view too, so this screen has to be dismissed, and
    // the dismissal settled, first.
    split->dismissViewControllerAnimated(false);
    driver.settle();

    center.post(UpDownloaderViewController::kUpDownloaderDidSelectNotification, record(1, existing).get());
    EXPECT_NE(std::dynamic_pointer_cast<MPMoviePlayerViewController>(split->presentedViewController()), nullptr);
    split->dismissViewControllerAnimated(false);
    driver.settle();

    // Music and documents are placed in the detail column and not presented, so from here on there
    // is nothing to dismiss between the cases.
    center.post(UpDownloaderViewController::kUpDownloaderDidSelectNotification, record(2, existing).get());
    EXPECT_NE(std::dynamic_pointer_cast<MyMusicListView>(detail()), nullptr);
    EXPECT_EQ(session.musicName(), "kept.bin");
    EXPECT_EQ(session.playMusicNmae(), "");

    // This record comes through the other of the two notice names, so both ways in are covered.
    center.post(UpDownloaderViewController::kUpDownloaderDidSelectDownNotification, record(3, existing).get());
    const auto document = std::dynamic_pointer_cast<DocDetailViewController>(detail());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->title(), "kept.bin");
    EXPECT_EQ(document->docURL(), existing);
    EXPECT_TRUE(document->isLocalFile());

    // An alert left over from an earlier case would upset the count of one below.
    testsupport::dismissVisibleAlerts();
    ASSERT_TRUE(std::filesystem::remove(existing));
    // Type 0 opened the picture viewer above. With its file gone, the same record must give one
    // alert and present nothing.
    center.post(UpDownloaderViewController::kUpDownloaderDidSelectNotification, record(0, existing).get());
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << driver.screenText();
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->message(), RootViewController::kCannotOpenFile);
    EXPECT_EQ(split->presentedViewController(), nullptr);
}

TEST_F(RootViewControllerTest, UploadChoiceOnlyWhereUploadsAreAllowed) {
    // Row 3 is opened first so that a real row is remembered; the refused upload must leave it at
    // 3.
    tapRow(3);
    // The device is reachable over the mobile network while transfers are limited to Wi-Fi, and
    // this pair refuses the row. Further down the flags lose the WWAN bit, the setting stays on,
    // and the same row opens.
    network->setFlags(kReachabilityFlagReachable | kReachabilityFlagIsWWAN);
    UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
    tapRow(8);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "the Wi-Fi-only alert";
    EXPECT_EQ(master->takePhotoUploadPopover(), nullptr);
    EXPECT_EQ(master->oldShowSelectedRow(), 3);
    testsupport::dismissVisibleAlerts();

    network->setFlags(kReachabilityFlagReachable);
    tapRow(8);
    ASSERT_NE(master->takePhotoUploadPopover(), nullptr);
    EXPECT_TRUE(master->takePhotoUploadPopover()->isPopoverVisible());
    EXPECT_NE(std::dynamic_pointer_cast<BlankViewController>(detail()), nullptr);
    EXPECT_EQ(master->oldShowSelectedRow(), 8);
}

TEST_F(RootViewControllerTest, CollageRowOpensThePickerOrTheAccessHint) {
    tapRow(9);
    ASSERT_NE(master->puzzlePopover(), nullptr);
    EXPECT_TRUE(master->puzzlePopover()->isPopoverVisible());
    master->puzzlePopover()->dismissPopoverAnimated(false);

    // Access is withdrawn between two taps on the same row, which now has to show a blank page
    // with a hint picture in place of the picker. The picture is recognised by its frame alone,
    // 816 by 623 points at (0, 80).
    platform::stores::AssetsLibrary::setAuthorizationStatus(platform::stores::AssetsLibrary::AuthorizationStatus::Denied);
    tapRow(9);
    EXPECT_FALSE(master->isLocation());
    EXPECT_NE(std::dynamic_pointer_cast<BlankViewController>(detail()), nullptr);
    EXPECT_NE(driver.find<UIImageView>([](const UIImageView& view) { return view.frame() == CGRect{{0, 80}, {816, 623}}; }),
              nullptr);
}

TEST_F(RootViewControllerTest, ChosenCollagePhotosOpenTheCollageEditor) {
    tapRow(9);
    ASSERT_TRUE(master->puzzlePopover()->isPopoverVisible());
    // The notice carries the address of this vector, so the vector has to live until post() has
    // returned.
    const std::vector<UIImageRef> pictures{UIImage::imageNamed("photo"), UIImage::imageNamed("video")};
    NotificationCenter::defaultCenter().post(SelectPhotoViewController::kSelectPhotoBeginPuzzleNotification, &pictures);
    EXPECT_NE(std::dynamic_pointer_cast<PuzzleViewController>(detail()), nullptr);
    EXPECT_FALSE(master->puzzlePopover()->isPopoverVisible());
}

// A detail screen that takes the master list's button while the column hides.
class ButtonTakingScreen : public UIViewController, public SubstitutableDetailViewController {
public:
    // Holds the button last handed over and is null again once the button is withdrawn.
    UIBarButtonItemRef shown;
    void showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override { shown = item; }
    void invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>&) override { shown.reset(); }
};

TEST_F(RootViewControllerTest, TheHiddenColumnsButtonGoesToTheDetailScreenButNotTheBlankPage) {
    auto screen = std::make_shared<ButtonTakingScreen>();
    // Column 0 is passed back as it was and only the detail side changes, so the master list stays
    // the one under test.
    split->setViewControllers({split->viewControllers()[0], std::make_shared<UINavigationController>(screen)});
    auto item = std::make_shared<UIBarButtonItem>();
    // Called directly, as the split view would do on hiding the column. The button was made
    // without a title, so the title checked next was set by the master list.
    master->splitViewControllerWillHideViewController(*split, *master, item, nullptr);
    EXPECT_EQ(item->title(), "Root View Controller");
    EXPECT_EQ(screen->shown, item);
    EXPECT_EQ(master->rootPopoverButtonItem(), item);
    master->splitViewControllerWillShowViewController(*split, *master, item);
    EXPECT_EQ(screen->shown, nullptr);
    EXPECT_EQ(master->rootPopoverButtonItem(), nullptr);

    // backToRootView() puts the blank page in the detail column. Even then the master list has to
    // hold on to the button itself when the column hides.
    master->backToRootView();
    EXPECT_NE(std::dynamic_pointer_cast<BlankViewController>(detail()), nullptr);
    master->splitViewControllerWillHideViewController(*split, *master, item, nullptr);
    EXPECT_EQ(master->rootPopoverButtonItem(), item);
}

TEST_F(RootViewControllerTest, WifiSettingRequestOpensTheSettingsSheet) {
    // No row is tapped here: the notice alone has to bring up the sheet, and it is up before
    // post() returns.
    NotificationCenter::defaultCenter().post(UpDownloaderCommon::kDidNotHaveWifiNotification);
    const auto sheet = std::dynamic_pointer_cast<UINavigationController>(master->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SettingViewController>(sheet->topViewController()), nullptr);
}

}  // namespace
}  // namespace velora::app

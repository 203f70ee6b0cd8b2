// One walk through the application as a person meets it: launched by its
// delegate on the loopback service, driven by touch, a picture of the
// screen at each stop and the layout check after every action.

#include "support/app/ApplicationWalk.h"

using namespace velora;
using namespace velora::app;

namespace {

// The sums come to (843, 630) in the guide view's own coordinates. walkToTheSignIn converts the
// point to the screen before it taps, so it holds wherever the guide's view lies.
constexpr CGPoint kGuideStartCentre{728 + 115, 580 + 50};
// The confirm button is picked out by exact equality of its frame in its superview, x 381 to 506
// and y 288 to 330. If the layout moves it by a point, this has to move too.
constexpr CGRect kPictureCodeConfirm{{381, 288}, {125, 42}};
constexpr int kGuidePages = 4;
constexpr const char* kNewFolder = "照片备份";

}  // namespace

namespace velora::testsupport {

// The finger covers only 300 points of a 1024-point page, so the rest of the turn happens after it
// lifts. The advance gives the page time to come to rest; without it the next flick, or the exact
// offset check after the last one, would meet a page still moving.
void ApplicationWalk::flickGuideToNextPage(NewUserGuideViewController& guide) {
    const CGPoint centre = driver->screenCenterOf(*guide.scrollView());
    driver->dragWithVelocity(*guide.scrollView(), {centre.x - 300, centre.y}, 1500);
    driver->advance(1);
}

// Both fields are emptied first because the same screen is used twice, and the second attempt must
// not build on the refused one. The method returns right after the tap; the caller pumps until the
// reply shows.
void ApplicationWalk::typeAndSignIn(UserLoginViewController& screen, const std::string& password) {
    screen.userNameField()->setText("");
    screen.userPassWord()->setText("");
    driver->typeInto(*screen.userNameField(), subscriber.account);
    driver->typeInto(*screen.userPassWord(), password);
    driver->tap(*driver->viewWithText("登录"));
}

// The first launch's guide, its start, and the sign-in, the loopback
// wanting the picture code after a wrong password.
void ApplicationWalk::walkToTheSignIn() {
    launch();
    const auto guide = presented<NewUserGuideViewController>();
    ASSERT_TRUE(guide) << "a first launch opens the guide";
    // Between rests the guide's scroll view cuts two pages.
    const std::weak_ptr<UIView> pages = guide->scrollView();
    // The rule stays with the layout check after the guide is gone, so it holds the scroll view
    // weakly and does not keep it alive. Once that pointer has expired, lock() gives null, and the
    // test for a superview keeps a view without a parent from matching null against null.
    driver->layoutCheck().markMeantToClipWhere(
        [pages](const UIView& view) { return view.superview() && view.superview() == pages.lock(); });
    picture("guide");
    // Counting starts at 1 because the guide opens on its first page: three flicks for four pages,
    // which leaves the offset at 1024 * 3 = 3072.
    for (int page = 1; page < kGuidePages; ++page) flickGuideToNextPage(*guide);
    ASSERT_EQ(guide->scrollView()->contentOffset().x, 1024 * (kGuidePages - 1));
    picture("guide-last-page");
    driver->tapAt(driver->screenPointIn(*guide->view(), kGuideStartCentre));
    driver->advance(UINavigationController::kTransitionDuration);
    ASSERT_TRUE(presented<UserLoginViewController>()) << "the guide's start opens the sign-in";
    picture("sign-in");
}

// The wrong password has to go first, since its refusal is what makes the service ask for a
// picture code. The refusal's alert is closed before the fields are filled again.
void ApplicationWalk::signInWithPictureCode() {
    const auto screen = presented<UserLoginViewController>();
    ASSERT_TRUE(screen);
    // Raised over the keyboard, the form's top leaves the screen.
    driver->layoutCheck().markMeantToClip(screen->bgView()->subviews().front());
    typeAndSignIn(*screen, "wrong");
    ASSERT_TRUE(pumpUntil([&] { return !alertMessages().empty(); }));
    picture("sign-in-refused");
    driver->pressAlertButton(UserLoginViewController::kOkTitle);

    typeAndSignIn(*screen, subscriber.password);
    // The view must exist, be on the screen and have its picture loaded. The order of the
    // conditions keeps the later calls off a null view, and waiting for the picture means the
    // service has already issued the code read below.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->verifView() && screen->verifView()->superview() &&
               screen->verifView()->loginVerificationImage()->image();
    }));
    driver->advance(1);
    picture("picture-code");
    // The test cannot read the picture, so it takes the expected text from the service that drew
    // it.
    driver->typeInto(*screen->verifView()->verifiCodeTextField(), signInService->lastPictureCode()->code);
    driver->tap(*driver->find<UIButton>([](const UIButton& button) { return button.frame() == kPictureCodeConfirm; }));
    // The sheet closing is not enough: the session must also be online and know its disk size
    // before the walk goes on to the home screen.
    ASSERT_TRUE(pumpUntil([&] {
        return !delegate->splitViewController()->presentedViewController() && session.online() == "1" &&
               session.diskSize();
    }));
}

// The master list and the home screen once the header has settled.
void ApplicationWalk::seeTheHomeScreen() {
    driver->advance(5);
    ASSERT_TRUE(detail<PhotoViewController>());
    EXPECT_EQ(delegate->rootNavCtrl()->topViewController(), RootViewController::shareRootViewController());
    EXPECT_EQ(session.userID(), subscriber.account);
    picture("home");
}

void ApplicationWalk::openAndCreateFolders() {
    tapMasterRow("文件管理");
    // The cached tree shows first; the busy notice over it lets no
    // touch through until the listing's reply is in.
    ASSERT_TRUE(waitFor([&] { return fileManagerShows(kTripFolder) && !busyNoticeShown(); }));
    picture("file-manager");
    // The top level is kept so that the wait after the tap can tell the folder's own controller
    // from the one that was already showing.
    const auto top = detail<CloudManagerRootVC>();
    const auto& list = *top->listView();
    driver->tapRow(*list.tableView(), NSIndexPath(0, sectionOf(list, kTripFolder)));
    ASSERT_TRUE(waitFor([&] {
        const auto level = detail<CloudManagerRootVC>();
        return level && level != top && level->listView()->foldModel() &&
               level->listView()->foldModel()->subFileArray().size() == 1;
    }));
    // The listing can arrive while the push is still animating, so the transition is run out
    // before the picture is taken.
    driver->advance(UINavigationController::kTransitionDuration);
    picture("folder");

    // The list is fetched again because the detail side now shows the folder's controller; the add
    // button of the earlier list belongs to the level beneath.
    const auto trip = detail<CloudManagerRootVC>()->listView();
    driver->tap(*trip->addButton());
    driver->tap(*trip->addView()->newFolderButton());
    driver->typeInto(*trip->newFoldField(), kNewFolder);
    driver->pressAlertButton("确认");
    ASSERT_TRUE(waitFor([&] { return fileManagerShows(kNewFolder); }));
    EXPECT_FALSE(UIKeyboard::shared().isVisible()) << "the name's keyboard goes with its alert";
    picture("folder-created");
}

void ApplicationWalk::seeTheTransfers() {
    // This needs the documents page on the detail side, which is where the loop over the detail
    // rows ends in the test below.
    const auto documents = detail<DocViewController>();
    ASSERT_TRUE(documents);
    const auto popover = openTransfersOver(*documents);
    ASSERT_TRUE(popover);
    picture("transfers");
    driver->dismissPopoverByTappingOutside(*popover);
    driver->advance(kMasterListPause);
}

std::shared_ptr<SettingViewController> ApplicationWalk::openSettings() {
    tapMasterRow("设置");
    return presented<SettingViewController>();
}

// This ends by signing the subscriber out, so it has to stay the last step of the walk.
void ApplicationWalk::changeTheSettings() {
    const auto settings = openSettings();
    ASSERT_TRUE(settings) << "the settings sheet";
    picture("settings");
    const auto wifi = std::dynamic_pointer_cast<SettingInfoCell>(
        settings->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(wifi);
    driver->toggleSwitch(*wifi->userSwitch);
    // One toggle must leave the stored value true, so the walk counts on the switch being off
    // until here.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey(UpDownloaderCommon::kWifiBackupKey).boolValue());
    picture("settings-wifi-only");

    // The row comes first and the section second: this is the second row of the third section.
    driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(1, 2));
    driver->advance(1);
    const auto feedback = presented<FeedBackViewController>();
    ASSERT_TRUE(feedback) << "the feedback screen";
    driver->typeInto(*feedback->textView(), "闪退太多，请修复一下");
    picture("feedback");
    driver->tap(*feedback->submitButton());
    ASSERT_TRUE(waitFor([&] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->message(), FeedBackViewController::kThanksMessage);
    // The count covers everything the loopback has received since the walk began, so an earlier
    // step that sent feedback would break it.
    EXPECT_EQ(loopback->accountServices().feedback().feedbacks().size(), 1u);
    picture("feedback-sent");
    driver->pressAlertButton("确定");
    // The feedback screen was pushed over the settings, and the sign-out button below can be
    // tapped only once it has been popped.
    feedback->navigationController()->popViewControllerAnimated(false);
    driver->settle();

    driver->tap(*settings->logoutButton());
    driver->pressAlertButton("确定");
    ASSERT_TRUE(waitFor([&] { return !session.userID() && session.isLogoff(); }));
    driver->advance(1);
    EXPECT_FALSE(masterListMarksARow()) << "设置 was the last row tapped";
    picture("signed-out");
}

// A row marked as chosen; none stands for the home screen a sign-out leads to.
bool ApplicationWalk::masterListMarksARow() const {
    const auto masterList = RootViewController::shareRootViewController();
    for (const auto& cell : masterList->tableView()->visibleCells()) {
        const auto row = std::dynamic_pointer_cast<MasterListCell>(cell);
        const auto background = row ? row->button()->backgroundImageForState(UIControlStateNormal) : nullptr;
        if (background && background->name() == MasterListCell::kSelectedImage) return true;
    }
    return masterList->selectIndex() != -1;
}

class ApplicationWalkTest : public ApplicationWalk {};

// The steps share one launch and one session, and later ones use what earlier ones left behind, so
// their order matters. A failed ASSERT only leaves its own step; the wrapper around each call is
// what stops the walk there.
TEST_F(ApplicationWalkTest, FromTheFirstLaunchThroughTheScreens) {
    ASSERT_NO_FATAL_FAILURE(walkToTheSignIn());
    ASSERT_NO_FATAL_FAILURE(signInWithPictureCode());
    ASSERT_NO_FATAL_FAILURE(seeTheHomeScreen());
    ASSERT_NO_FATAL_FAILURE(openAndCreateFolders());
    ASSERT_NO_FATAL_FAILURE(useTheFileManager());
    // The first pair is spelled out because the element type is deduced from it; the bare braces
    // after it are then converted to that type.
    for (const auto& [title, name] : {std::pair{"照片", "photos"}, {"音乐", "music"}, {"文档", "documents"}}) {
        ASSERT_NO_FATAL_FAILURE(openDetailRow(title, name));
    }
    ASSERT_NO_FATAL_FAILURE(seeTheTransfers());
    ASSERT_NO_FATAL_FAILURE(uploadAndBrowsePhotos());
    ASSERT_NO_FATAL_FAILURE(saveAndShareACollage());
    ASSERT_NO_FATAL_FAILURE(downloadAndPlayAVideo());
    ASSERT_NO_FATAL_FAILURE(listenToMusic());
    ASSERT_NO_FATAL_FAILURE(readTheDocuments());
    ASSERT_NO_FATAL_FAILURE(pauseAndResumeADownload());
    ASSERT_NO_FATAL_FAILURE(backUpAndRestoreContacts());
    ASSERT_NO_FATAL_FAILURE(readTheMessageRecords());
    ASSERT_NO_FATAL_FAILURE(changeTheBackupSettings());
    ASSERT_NO_FATAL_FAILURE(changeTheSettings());
}

}  // namespace velora::testsupport

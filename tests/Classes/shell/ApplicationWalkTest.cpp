// One walk through the application as a person meets it: launched by its
// delegate on the loopback service, driven by touch, a picture of the
// screen at each stop and the layout check after every action.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CloudClient/int/framework/Config.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/BackupSettings.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/filemanager/YBProgressShow.h"
#include "Classes/filemanager/folderlist/CloudFFMAddV.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/media/DocViewController.h"
#include "Classes/shell/FeedBackViewController.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/SettingInfoCell.h"
#include "Classes/shell/SettingViewController.h"
#include "Classes/shell/UserLoginViewController.h"
#include "Classes/shell/VerificationCodeView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISplitViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/MeantClipping.h"
#include "support/SignInScreenFixture.h"
#include "testserver/AccountServices.h"

using namespace velora;
using namespace velora::app;

namespace {

constexpr CGPoint kGuideStartCentre{728 + 115, 580 + 50};
constexpr CGRect kPictureCodeConfirm{{381, 288}, {125, 42}};
constexpr int kGuidePages = 4;
constexpr const char* kTripFolder = "旅行";
constexpr const char* kNewFolder = "照片备份";
// The master list takes the next touch a second after the last.
constexpr double kMasterListPause = 1.5;
constexpr int kMostSlices = 300;

class ApplicationWalkTest : public testsupport::SignInScreenFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    UIApplication& application = UIApplication::sharedApplication();
    std::shared_ptr<QuindleforIpadAppDelegate> delegate;
    std::unique_ptr<testserver::AccountServices> services;
    int pictures = 0;

    void SetUp() override {
        SignInScreenFixture::SetUp();
        UserDefaults::standardUserDefaults().setInteger(0, BackupSettings::kAutomaticSynchronizationKey);
        UserDefaults::standardUserDefaults().setInteger(0, BackupSettings::kNewImageBackupKey);
        for (auto clear : {&AppContextManagement::setGuestUser, &AppContextManagement::setLoginType,
                           &AppContextManagement::setPassWord}) {
            (session.*clear)(std::nullopt);
        }
        markMeantClipping(driver->layoutCheck());
        services = std::make_unique<testserver::AccountServices>(server, cloud->account());
        Config::getInstance().setStrFeedBackUrl(server.baseUrl() + testserver::AccountServices::kFeedbackFormPath);
        const std::string trip = cloud->store().createCatalog(cloud->store().topCatalogID(), kTripFolder).value.catalogID;
        cloud->store().addContent(trip, "行程.txt", Bytes{'g', 'o'});
        std::filesystem::remove_all(picturesFolder());
        std::filesystem::create_directories(picturesFolder());
    }
    void TearDown() override {
        if (delegate && delegate->window()) delegate->window()->setRootViewController(nullptr);
        application.resetLifeCycle();
        delegate.reset();
        RememberedPassword::forget(subscriber.account);
        Config::getInstance().setStrFeedbackToken(std::nullopt);
        for (auto clear : {&AppContextManagement::setGuestUser, &AppContextManagement::setLoginType,
                           &AppContextManagement::setPassWord}) {
            (session.*clear)(std::nullopt);
        }
        SignInScreenFixture::TearDown();
    }

    static void markMeantClipping(platform::ui::testing::LayoutCheck& check) {
        testsupport::MeantClipping::markFirstRunGuide(check);
        testsupport::MeantClipping::markApplicationScreens(check);
        testsupport::MeantClipping::markTransferScreens(check);
        testsupport::MeantClipping::markPhotoScreens(check);
        testsupport::MeantClipping::markFileManagerRows(check);
        testsupport::MeantClipping::markFileManagerPage(check);
        testsupport::MeantClipping::markMusicScreen(check);
        testsupport::MeantClipping::markWidgets(check);
        testsupport::MeantClipping::markSettingsSheet(check);
        testsupport::MeantClipping::markDocumentScreens(check);
    }

    // Kept after the run, for a look at the walk; each run starts it afresh.
    static std::filesystem::path picturesFolder() { return std::filesystem::temp_directory_path() / "velora-walk"; }

    // The screen as it stands, written in the walk's order.
    void picture(const std::string& name) {
        driver->settle();
        const auto path = picturesFolder() / (std::to_string(++pictures) + "-" + name + ".png");
        EXPECT_TRUE(platform::ui::ScreenSnapshot::writePNG(path.string())) << path;
    }

    template <class Screen>
    std::shared_ptr<Screen> presented() const {
        const auto sheet =
            std::dynamic_pointer_cast<UINavigationController>(delegate->splitViewController()->presentedViewController());
        return sheet ? std::dynamic_pointer_cast<Screen>(sheet->topViewController()) : nullptr;
    }
    std::shared_ptr<UIViewController> detailTop() const {
        const auto panes = delegate->splitViewController()->viewControllers();
        const auto navigation = panes.size() == 2 ? std::dynamic_pointer_cast<UINavigationController>(panes[1]) : nullptr;
        return navigation ? navigation->topViewController() : nullptr;
    }
    template <class Screen>
    std::shared_ptr<Screen> detail() const {
        return std::dynamic_pointer_cast<Screen>(detailTop());
    }

    // Runs the main loop until done, the clock moving on between slices:
    // the screens wait on the network and on timers alike.
    bool waitFor(const std::function<bool()>& done) {
        for (int slice = 0; slice < kMostSlices; ++slice) {
            if (RunLoop::main().runUntil(done, std::chrono::milliseconds(20))) return true;
            clock->advanceSeconds(0.1);
        }
        return done();
    }

    void tapMasterRow(const std::string& title) {
        driver->tap(*driver->viewWithText(title));
        driver->advance(kMasterListPause);
    }
    static int sectionOf(const CloudFileFoldManagerV& list, const std::string& folder) {
        const auto& folders = list.foldModel()->subFoldArray();
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (folders[i]->foldNameString() == folder) return static_cast<int>(i);
        }
        return -1;
    }
    static bool busyNoticeShown() {
        const auto& hud = YBProgressShow::defaultProgress().progressHUD();
        return hud && hud->superview() && !hud->isHidden() && hud->alpha() > 0;
    }
    bool fileManagerShows(const std::string& folder) const {
        const auto level = detail<CloudManagerRootVC>();
        return level && level->listView()->foldModel() && sectionOf(*level->listView(), folder) >= 0;
    }

    void launch() {
        application.resetLifeCycle();
        delegate = std::make_shared<QuindleforIpadAppDelegate>();
        ASSERT_TRUE(application.launch(delegate, *Dict::make()));
    }

    void flickGuideToNextPage(NewUserGuideViewController& guide) {
        const CGPoint centre = driver->screenCenterOf(*guide.scrollView());
        driver->dragWithVelocity(*guide.scrollView(), {centre.x - 300, centre.y}, 1500);
        driver->advance(1);
    }

    void typeAndSignIn(UserLoginViewController& screen, const std::string& password) {
        screen.userNameField()->setText("");
        screen.userPassWord()->setText("");
        driver->typeInto(*screen.userNameField(), subscriber.account);
        driver->typeInto(*screen.userPassWord(), password);
        driver->tap(*driver->viewWithText("登录"));
    }

    // The first launch's guide, its start, and the sign-in, the loopback
    // wanting the picture code after a wrong password.
    void walkToTheSignIn() {
        launch();
        const auto guide = presented<NewUserGuideViewController>();
        ASSERT_TRUE(guide) << "a first launch opens the guide";
        // Between rests the guide's scroll view cuts two pages.
        const std::weak_ptr<UIView> pages = guide->scrollView();
        driver->layoutCheck().markMeantToClipWhere(
            [pages](const UIView& view) { return view.superview() && view.superview() == pages.lock(); });
        picture("guide");
        for (int page = 1; page < kGuidePages; ++page) flickGuideToNextPage(*guide);
        ASSERT_EQ(guide->scrollView()->contentOffset().x, 1024 * (kGuidePages - 1));
        picture("guide-last-page");
        driver->tapAt(driver->screenPointIn(*guide->view(), kGuideStartCentre));
        driver->advance(UINavigationController::kTransitionDuration);
        ASSERT_TRUE(presented<UserLoginViewController>()) << "the guide's start opens the sign-in";
        picture("sign-in");
    }

    void signInWithPictureCode() {
        const auto screen = presented<UserLoginViewController>();
        ASSERT_TRUE(screen);
        // Raised over the keyboard, the form's top leaves the screen.
        driver->layoutCheck().markMeantToClip(screen->bgView()->subviews().front());
        typeAndSignIn(*screen, "wrong");
        ASSERT_TRUE(pumpUntil([&] { return !alertMessages().empty(); }));
        picture("sign-in-refused");
        driver->pressAlertButton(UserLoginViewController::kOkTitle);

        typeAndSignIn(*screen, subscriber.password);
        ASSERT_TRUE(pumpUntil([&] {
            return screen->verifView() && screen->verifView()->superview() &&
                   screen->verifView()->loginVerificationImage()->image();
        }));
        driver->advance(1);
        picture("picture-code");
        driver->typeInto(*screen->verifView()->verifiCodeTextField(), signInService->lastPictureCode()->code);
        driver->tap(*driver->find<UIButton>([](const UIButton& button) { return button.frame() == kPictureCodeConfirm; }));
        ASSERT_TRUE(pumpUntil([&] {
            return !delegate->splitViewController()->presentedViewController() && session.online() == "1" &&
                   session.diskSize();
        }));
    }

    // The master list and the home screen once the header has settled.
    void seeTheHomeScreen() {
        driver->advance(5);
        ASSERT_TRUE(detail<PhotoViewController>());
        EXPECT_EQ(delegate->rootNavCtrl()->topViewController(), RootViewController::shareRootViewController());
        EXPECT_EQ(session.userID(), subscriber.account);
        picture("home");
    }

    void openAndCreateFolders() {
        tapMasterRow("文件管理");
        // The cached tree shows first; the busy notice over it lets no
        // touch through until the listing's reply is in.
        ASSERT_TRUE(waitFor([&] { return fileManagerShows(kTripFolder) && !busyNoticeShown(); }));
        picture("file-manager");
        const auto top = detail<CloudManagerRootVC>();
        const auto& list = *top->listView();
        driver->tapRow(*list.tableView(), NSIndexPath(0, sectionOf(list, kTripFolder)));
        ASSERT_TRUE(waitFor([&] {
            const auto level = detail<CloudManagerRootVC>();
            return level && level != top && level->listView()->foldModel() &&
                   level->listView()->foldModel()->subFileArray().size() == 1;
        }));
        driver->advance(UINavigationController::kTransitionDuration);
        picture("folder");

        const auto trip = detail<CloudManagerRootVC>()->listView();
        driver->tap(*trip->addButton());
        driver->tap(*trip->addView()->newFolderButton());
        driver->typeInto(*trip->newFoldField(), kNewFolder);
        driver->pressAlertButton("确认");
        ASSERT_TRUE(waitFor([&] { return fileManagerShows(kNewFolder); }));
        EXPECT_FALSE(UIKeyboard::shared().isVisible()) << "the name's keyboard goes with its alert";
        picture("folder-created");
    }

    // A screen of the master list's that replaces the detail pane.
    void openDetailRow(const std::string& title, const std::string& name) {
        const auto before = detailTop();
        tapMasterRow(title);
        EXPECT_NE(detailTop(), before) << title;
        picture(name);
    }

    // Over the documents the master list leaves the transfers to the shown
    // screen, which opens them in its own popover.
    void seeTheTransfers() {
        const auto documents = detail<DocViewController>();
        ASSERT_TRUE(documents);
        tapMasterRow("传输管理");
        const auto popover = documents->upDownloadPopover();
        ASSERT_TRUE(popover && popover->isPopoverVisible());
        picture("transfers");
        driver->dismissPopoverByTappingOutside(*popover);
        driver->advance(kMasterListPause);
    }

    std::shared_ptr<SettingViewController> openSettings() {
        tapMasterRow("设置");
        return presented<SettingViewController>();
    }

    void changeTheSettings() {
        const auto settings = openSettings();
        ASSERT_TRUE(settings) << "the settings sheet";
        picture("settings");
        const auto wifi = std::dynamic_pointer_cast<SettingInfoCell>(
            settings->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
        ASSERT_TRUE(wifi);
        driver->toggleSwitch(*wifi->userSwitch);
        EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey(UpDownloaderCommon::kWifiBackupKey).boolValue());
        picture("settings-wifi-only");

        // The desk takes the credential the sign-in issued, as the operator's does.
        services->feedback().acceptToken(*Config::getInstance().strFeedbackToken());
        driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(1, 2));
        driver->advance(1);
        const auto feedback = presented<FeedBackViewController>();
        ASSERT_TRUE(feedback) << "the feedback screen";
        driver->typeInto(*feedback->textView(), "闪退太多，请修复一下");
        picture("feedback");
        driver->tap(*feedback->submitButton());
        ASSERT_TRUE(waitFor([&] { return !UIAlertView::visibleAlerts().empty(); }));
        EXPECT_EQ(UIAlertView::visibleAlerts().back()->message(), FeedBackViewController::kThanksMessage);
        EXPECT_EQ(services->feedback().feedbacks().size(), 1u);
        picture("feedback-sent");
        driver->pressAlertButton("确定");
        feedback->navigationController()->popViewControllerAnimated(false);
        driver->settle();

        driver->tap(*settings->logoutButton());
        driver->pressAlertButton("确定");
        ASSERT_TRUE(waitFor([&] { return !session.userID() && session.isLogoff(); }));
        driver->advance(1);
        picture("signed-out");
    }
};

TEST_F(ApplicationWalkTest, FromTheFirstLaunchThroughTheScreens) {
    ASSERT_NO_FATAL_FAILURE(walkToTheSignIn());
    ASSERT_NO_FATAL_FAILURE(signInWithPictureCode());
    ASSERT_NO_FATAL_FAILURE(seeTheHomeScreen());
    ASSERT_NO_FATAL_FAILURE(openAndCreateFolders());
    for (const auto& [title, name] : {std::pair{"照片", "photos"}, {"音乐", "music"}, {"文档", "documents"}}) {
        ASSERT_NO_FATAL_FAILURE(openDetailRow(title, name));
    }
    ASSERT_NO_FATAL_FAILURE(seeTheTransfers());
    ASSERT_NO_FATAL_FAILURE(changeTheSettings());
}

}  // namespace

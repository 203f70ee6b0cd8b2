// The walk through the application as a person meets it: launched by its
// delegate on the loopback service, driven by touch, a picture of the
// screen at each stop and the layout check after every action. Each stretch
// of the walk is a file of its own in tests/Classes/shell, where
// ApplicationWalkTest.cpp walks them in order.

#pragma once


#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CloudClient/int/framework/Config.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/contacts/ContactsViewController.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/filemanager/folderlist/CloudFFMAddV.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/DocViewController.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/photos/collage/PuzzleViewController.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/shell/settings/FeedBackViewController.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "Classes/shell/MasterListCell.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/settings/SettingInfoCell.h"
#include "Classes/shell/settings/SettingViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "Classes/shell/signin/VerificationCodeView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/app/MeantClipping.h"
#include "support/app/SignInScreenFixture.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

using namespace velora::app;


class ApplicationWalk : public SignInScreenFixture {
protected:
    static constexpr const char* kTripFolder = "旅行";
    // The master list takes the next touch a second after the last.
    static constexpr double kMasterListPause = 1.5;
    static constexpr int kMostSlices = 300;

    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    UIApplication& application = UIApplication::sharedApplication();
    std::shared_ptr<QuindleforIpadAppDelegate> delegate;
    int pictures = 0;

    void SetUp() override {
        SignInScreenFixture::SetUp();
        UserDefaults::standardUserDefaults().setInteger(0, BackupSettings::kAutomaticSynchronizationKey);
        UserDefaults::standardUserDefaults().setInteger(0, BackupSettings::kNewImageBackupKey);
        forgetTheSignInKind();
        markMeantClipping(driver->layoutCheck());
        const std::string trip = cloud->store().createCatalog(cloud->store().topCatalogID(), kTripFolder).value.catalogID;
        cloud->store().addContent(trip, "行程.txt", Bytes{'g', 'o'});
        std::filesystem::remove_all(picturesFolder());
        std::filesystem::create_directories(picturesFolder());
    }
    void TearDown() override {
        if (delegate && delegate->window()) delegate->window()->setRootViewController(nullptr);
        // A player left by a walk that stopped half-way would outlive the run loops.
        MusicPlayerSlots::stopAndClearAll();
        application.resetLifeCycle();
        delegate.reset();
        // The launch's master list, with its transfer popover and the popover's observers.
        RootViewController::releaseShared();
        RememberedPassword::forget(subscriber.account);
        Config::getInstance().setStrFeedbackToken(std::nullopt);
        forgetTheSignInKind();
        // The walk ends signed out; the mark stays until a sign-in, and the
        // music strip of a later test would read it.
        session.setIsLogoff(false);
        // The photo store stays open on the walk's folder otherwise, records and all.
        Document::deleteStore();
        SignInScreenFixture::TearDown();
    }

    // The kept guest, sign-in kind and password: left over, they change what the launch shows.
    void forgetTheSignInKind() {
        for (auto clear : {&AppContextManagement::setGuestUser, &AppContextManagement::setLoginType,
                           &AppContextManagement::setPassWord}) {
            (session.*clear)(std::nullopt);
        }
    }

    static void markMeantClipping(platform::ui::testing::LayoutCheck& check) {
        MeantClipping::markFirstRunGuide(check);
        MeantClipping::markApplicationScreens(check);
        MeantClipping::markTransferScreens(check);
        MeantClipping::markPhotoScreens(check);
        MeantClipping::markFileManagerRows(check);
        MeantClipping::markFileManagerPage(check);
        MeantClipping::markWidgets(check);
        MeantClipping::markSettingsSheet(check);
        MeantClipping::markDocumentScreens(check);
    }

    // Kept after the run, for a look at the walk; each run starts it afresh.
    // One folder per walk, since ctest runs the walks side by side.
    static std::filesystem::path picturesFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::filesystem::temp_directory_path() / "velora-walk" /
               (std::string(test->test_suite_name()) + "." + test->name());
    }

    // The screen as it stands, written in the walk's order.
    void picture(const std::string& name) {
        driver->settle();
        const auto path = picturesFolder() / (std::to_string(++pictures) + "-" + name + ".png");
        EXPECT_TRUE(platform::ui::ScreenSnapshot::writePNG(path.string())) << path;
        EXPECT_EQ(driver->unreachableControls(), "") << name;
    }

    template <class Screen>
    std::shared_ptr<Screen> presented() const {
        const auto sheet =
            std::dynamic_pointer_cast<UINavigationController>(delegate->splitViewController()->presentedViewController());
        return sheet ? std::dynamic_pointer_cast<Screen>(sheet->topViewController()) : nullptr;
    }
    // The screen on top of the popover's navigation controller.
    template <class Screen>
    static std::shared_ptr<Screen> inPopover(const UIPopoverController& popover) {
        const auto navigation = std::dynamic_pointer_cast<UINavigationController>(popover.contentViewController());
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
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
    // Any busy notice or loading indicator still on the screen, one fading
    // out included: until it is gone it takes the touches meant for the screen.
    bool busyNoticeShown() const { return driver->find<ProgressHUD>() != nullptr; }
    bool fileManagerShows(const std::string& folder) const {
        const auto level = detail<CloudManagerRootVC>();
        return level && level->listView()->foldModel() && sectionOf(*level->listView(), folder) >= 0;
    }

    void launch() {
        application.resetLifeCycle();
        delegate = std::make_shared<QuindleforIpadAppDelegate>();
        ASSERT_TRUE(application.launch(delegate, *Dict::make()));
    }

    // A screen of the master list's that replaces the detail pane.
    void openDetailRow(const std::string& title, const std::string& name) {
        const auto before = detailTop();
        tapMasterRow(title);
        EXPECT_NE(detailTop(), before) << title;
        picture(name);
    }

    // Over the documents the master list leaves the transfers to the shown
    // screen, which opens them in its own popover; null unless it shows.
    std::shared_ptr<UIPopoverController> openTransfersOver(const DocViewController& documents) {
        tapMasterRow("传输管理");
        const auto popover = documents.upDownloadPopover();
        return popover && popover->isPopoverVisible() ? popover : nullptr;
    }

    // The stretches of the walk, in its order.
    void walkToTheSignIn();
    void signInWithPictureCode();
    void seeTheHomeScreen();
    void openAndCreateFolders();
    void seeTheTransfers();
    void changeTheSettings();
    // The file manager: paging, uploads, the viewer, a shared link, a move, multi-select.
    void useTheFileManager();
    // The photos, the collage with its microblog post, the video.
    void uploadAndBrowsePhotos();
    void saveAndShareACollage();
    void downloadAndPlayAVideo();
    // Music, documents and e-books, and a download paused in the transfers.
    void listenToMusic();
    void readTheDocuments();
    void pauseAndResumeADownload();
    // Contacts, message records and backup settings.
    void backUpAndRestoreContacts();
    void readTheMessageRecords();
    void changeTheBackupSettings();

private:
    void flickGuideToNextPage(NewUserGuideViewController& guide);
    void typeAndSignIn(UserLoginViewController& screen, const std::string& password);
    std::shared_ptr<SettingViewController> openSettings();
    bool masterListMarksARow() const;

    // The file manager's stretch.
    static int rowOf(const CloudFileFoldManagerV& list, const std::string& name);
    std::shared_ptr<CloudFileFoldManagerV> shownList() const;
    std::shared_ptr<cloudManagerFileCell> fileRow(const std::string& name);
    void tapListRow(const std::string& name);
    void pageAFolderWithMore();
    void uploadDocumentsFromThePicker();
    void readInTheViewer(const std::string& name, const std::string& words);
    void shareALinkAndCopyIt();
    void moveAFile();
    void deleteInMultiSelect();

    // Contacts, message records and backup settings.
    void fillTheDeviceBook();
    void runContactsTile(ContactsViewController& screen, int tile);
    void seeTheCloudAddressBook(ContactsViewController& contacts);
    void showAsDetail(const std::shared_ptr<UIViewController>& screen);

    // The photos, the collage, the video.
    void uploadTwoPhotos(CloudViewController& photos);
    void selectInTheGrid(PbThumbsViewController& screen, const std::string& name);
    std::size_t photosInTheCloud() const;
    std::shared_ptr<PuzzleViewController> makeACollage();
    void markTheCollageBars();
    void keepASinaSignIn();
    void postTheCollage(const PuzzleViewController& collage);

    // The music, documents and transfer stretch's.
    bool documentListShown(const DocViewController& screen) const;
    template <class Screen>
    std::shared_ptr<Screen> openDocumentRow(const std::string& title, const std::string& shown);
    void showLocalList(const std::string& segmentTitle);
    void downloadCloudRow(DocViewController& screen, const std::string& name);
    std::shared_ptr<DocDetailViewController> openLocalDocument(DocViewController& screen, const std::string& segmentTitle,
                                                               const std::string& name);
    void closeViewer(DocDetailViewController& viewer);
};

}  // namespace velora::testsupport

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "Classes/session/signin/LoginRequestDelegate.h"
#include "Classes/session/signin/SignOutRequest.h"
#include "Classes/shell/FileManagerFirstFolder.h"
#include "Classes/shell/MasterListCell.h"
#include "Classes/shell/StatisticsSending.h"
#include "Classes/shell/UsedSpaceSweep.h"
#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

class AppContextManagement;
class CloudManagerRootVC;
class ContactsViewController;
class CrashLogUpload;
class DocViewController;
class EBookViewController;
class LoginRequest;
class MasterListUploads;
class MyMusicListView;
class MyMusicPlayController;
class ProgressHUD;
class TransferBadge;
class TransferFinishedTask;

// The master list: the left column of the split view, whose twelve rows
// replace the detail side with the screen of their area (or open a popover
// or a sheet for it), with the account header across the top of the whole
// split view and the mini player below the rows. It is the split view's
// delegate, and the one master list of the process: the last one made.
//
// Taps are routed at most once a second across the application (the
// session's isButtonSelectedFlag); a tap within that second is dropped
// without feedback. The header follows the session: online or offline,
// the used space with a sweep of the bar after a fresh sign-in, the silent
// re-sign-in with the password remembered in the keychain, and the local
// sign-out back to a fresh home screen.
//
// Main thread only; make it with make().
class RootViewController : public UIViewController,
                           public UISplitViewControllerDelegate,
                           public UITableViewDataSource,
                           public UITableViewDelegate,
                           public UIAlertViewDelegate,
                           public LoginRequestDelegate {
public:
    static constexpr int kRowCount = 12;
    static constexpr int kRowTagBase = 200;
    static constexpr int kTransferRow = 10;
    static constexpr CGFloat kRowHeight = MasterListCell::kHeight;
    static constexpr CGFloat kColumnWidth = MasterListCell::kWidth;
    static constexpr const char* kCellIdentifier = "CellIdentifier";
    static constexpr const char* kRootViewPopViewNotification = "RootViewPopViewNotification";
    static constexpr const char* kOfflineBrowsing = FileManagerFirstFolder::kOfflineBrowsing;
    static constexpr const char* kCannotOpenFile = "程序暂时不能打开该文件!";
    static constexpr const char* kLoading = "加载中...";
    static constexpr const char* kOnlineName = "%@（在线）";
    static constexpr const char* kOfflineName = "%@（离线）";
    static constexpr const char* kLastLaunchKey = "LASTLOGINTIME";
    static constexpr const char* kSignedInPicture = "100";
    static constexpr const char* kNoSessionPicture = "touxiang.png";
    static constexpr int kHeaderTag = 101;
    static constexpr int kSignInAlertTag = 111;
    static constexpr int kSignOutRequestType = SignOutRequest::kType;
    static constexpr double kTapPauseSeconds = 1.0;
    static constexpr double kAlbumProbeSeconds = 0.3;
    static constexpr double kHeaderReloadSeconds = 1.0;
    static constexpr double kSweepTickSeconds = UsedSpaceSweep::kTickSeconds;
    static constexpr float kSweepStep = UsedSpaceSweep::kStep;
    static constexpr CGRect kHeaderFrame{{0, 0}, {1024, 78}};
    static constexpr CGRect kUsedSpaceFrame{{650, 57}, {250, 20}};
    // Longer texts run past the screen's right edge.
    static constexpr CGRect kSpacesFrame{{910, 54}, {200, 15}};
    static constexpr CGRect kTableFrame{{0, 34}, {kColumnWidth, 580}};
    static constexpr CGRect kMiniPlayerFrame{{0, 636}, {kColumnWidth, 65}};
    static constexpr CGSize kPopoverSize{320, 480};
    static constexpr CGSize kUploadChoiceSize{284, 220};


    // A new master list, which becomes the shared one.
    static std::shared_ptr<RootViewController> make();
    // The shared master list; made here when there is none yet.
    static std::shared_ptr<RootViewController> shareRootViewController();
    // Lets go of the shared master list, for a process that builds the
    // application more than once (tests): a kept one would still answer
    // the notifications meant for the next.
    static void releaseShared();
    ~RootViewController() override;

    // The used space in megabytes as the header writes it.
    static std::string getCapacity(float megabytes);
    // Used over total of the session's disk sizes, 0 when the total is 0 or
    // unreadable, at most 1.
    static float usedSpaceRatio(const std::optional<std::string>& diskSize,
                                const std::optional<std::string>& freeDiskSize);
    // The stored previous launch date ("yyyy-MM-dd"; today when none is
    // stored), and today's stored in its place.
    static std::string getCurrentTime();

    const std::vector<std::string>& rowImageItems() const { return rowImageItems_; }
    const std::vector<std::string>& rowTitleItems() const { return rowTitleItems_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    int selectedRow() const { return selectedRow_; }
    int selectIndex() const { return selectIndex_; }
    int oldShowSelectedRow() const { return oldShowSelectedRow_; }
    bool isLocation() const { return isLocation_; }
    const std::shared_ptr<UILabel>& name() const { return name_; }
    const std::shared_ptr<UIImageView>& userImageView() const { return userImageView_; }
    const std::shared_ptr<UIProgressView>& usedSpace() const { return usedSpace_; }
    const std::shared_ptr<UILabel>& spaces() const { return spaces_; }
    const std::shared_ptr<UIImageView>& backImageView() const { return backImageView_; }
    const std::shared_ptr<MyMusicListView>& musicViewList() const { return musicViewList_; }
    const std::shared_ptr<MyMusicPlayController>& myMusicController() const { return myMusicController_; }
    const std::shared_ptr<CloudManagerRootVC>& fileManager() const { return fileManager_.level(); }
    const std::shared_ptr<UIPopoverController>& takePhotoUploadPopover() const { return takePhotoUploadPopover_; }
    const std::shared_ptr<UIPopoverController>& puzzlePopover() const { return puzzlePopover_; }
    const std::shared_ptr<UIPopoverController>& upDownloadPopover() const { return POPupDownloadPopover_; }
    const std::shared_ptr<TransferBadge>& transferBadge() const { return badge_; }
    const UIBarButtonItemRef& rootPopoverButtonItem() const { return rootPopoverButtonItem_; }
    bool isSweeping() const { return sweep_->isRunning(); }
    int loginCount() const { return loginCount_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Rows.
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void changeImageStatusView(UIButton& button);
    void chooseControllerToGo(int tag, int base);
    void pushViewController();
    void backToRootView();

    // Openers.
    void clickGotoCloudManager();
    void rootPushToProgressView();
    void pushToSelectView();
    void setting();
    // The finished-transfer record chosen on the transfer screen.
    void beginUpDownloader(const TransferFinishedTask& record);
    void beginPuzzle(const std::vector<UIImageRef>& pictures);
    void pushToMusiclView(const std::string& path);
    void pushToDocDetailView(const TransferFinishedTask& record);
    void canNotOpenFile();
    void starSelfLocation();

    // Split view.
    void splitViewControllerWillHideViewController(UISplitViewController& split, UIViewController& master,
                                                   const UIBarButtonItemRef& barButtonItem,
                                                   const std::shared_ptr<UIPopoverController>& popover) override;
    void splitViewControllerWillShowViewController(UISplitViewController& split, UIViewController& master,
                                                   const UIBarButtonItemRef& barButtonItem) override;

    // Header and session.
    void reloadLoginStaues();
    void checkLoginType();
    void reachabilityChanged();
    void showMessageStatusBar();
    void loginSuccess();
    void loginAgain();
    void updataLoginValue(int type, int status) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void realLoginOut_root();
    // The account online or offline, with the signed-in picture; nothing
    // without an account.
    void showAccount(bool online);
    void startProgressAnimate();
    void reloadProgress();

protected:
    RootViewController();

private:
    using Opener = void (RootViewController::*)();
    struct Row {
        const char* image;
        const char* title;
        Opener open;
        // rootPopNotification before the screen is made; nothing: unchanged.
        std::optional<bool> popNotification;
    };
    static const Row kRows[kRowCount];

    std::vector<std::string> rowImageItems_;
    std::vector<std::string> rowTitleItems_;
    std::shared_ptr<UITableView> tableView_;
    int selectedRow_ = -1;
    int selectIndex_ = -1;
    int oldShowSelectedRow_ = -1;
    std::shared_ptr<UIViewController> detailViewController_;
    std::shared_ptr<UIPopoverController> popoverController_;
    UIBarButtonItemRef rootPopoverButtonItem_;
    std::shared_ptr<UIPopoverController> takePhotoUploadPopover_;
    std::shared_ptr<UIPopoverController> puzzlePopover_;
    std::shared_ptr<UIPopoverController> POPupDownloadPopover_;
    FileManagerFirstFolder fileManager_;
    std::shared_ptr<MyMusicListView> musicViewList_;
    std::shared_ptr<DocViewController> docView_;
    std::shared_ptr<EBookViewController> eBookView_;
    bool isLocation_ = false;

    std::shared_ptr<UIImageView> backImageView_;
    std::shared_ptr<UIImageView> userImageView_;
    std::shared_ptr<UILabel> name_;
    std::shared_ptr<UILabel> lastLaunchLabel_;
    std::shared_ptr<UIProgressView> usedSpace_;
    std::shared_ptr<UILabel> spaces_;
    std::shared_ptr<MyMusicPlayController> myMusicController_;
    const std::shared_ptr<UsedSpaceSweep> sweep_ =
        std::make_shared<UsedSpaceSweep>([this](float value) { setBar(value); });
    std::shared_ptr<LoginRequest> login_;
    std::unique_ptr<ReplyRegistration> signOutReplies_;
    int loginCount_ = 0;
    bool observesReachability_ = false;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::weak_ptr<UIActivityIndicatorView> restoreIndicator_;
    std::string previousLaunch_;
    std::shared_ptr<MasterListUploads> uploads_;
    std::shared_ptr<TransferBadge> badge_;
    StatisticsSending statistics_;
    std::shared_ptr<CrashLogUpload> crashLog_;

    std::shared_ptr<RootViewController> self();
    std::shared_ptr<UISplitViewController> split() const { return splitViewController(); }
    AppContextManagement& app() const;
    void after(double seconds, void (RootViewController::*step)());
    void setButtonOpen();
    void showRowBackground(int tag, const char* image);
    // The home screen a sign-out leads to has no row of its own.
    void unmarkRow();
    std::shared_ptr<MasterListCell> makeCell();
    void observeNotifications();
    std::shared_ptr<MasterListUploads> makeUploads();
    void pressTransferRow();

    // The rows' openers.
    void openCloudManager();
    void openPhotos();
    void openVideos();
    void openMusic();
    void openDocuments();
    void openEBooks();
    void openContacts();
    void openCloudApps();
    void openUploadChoice();
    void openCollage();
    void openTransfers();
    void pushToCloudView();
    void pushToCloudVedio();
    void getCurPosition(int row);
    void probeAlbum(std::optional<int> row);
    void replaceDetail(const std::shared_ptr<UIViewController>& screen);
    void presentFromColumn(UIPopoverController& popover, CGRect anchor, const UIView& host);
    void dismissPuzzlePopover();

    // Header.
    void buildHeader();
    // Above the columns of the split view, whose new detail page goes on top.
    void keepHeaderOnTop();
    void buildList();
    void reloadPlayMusic();
    void restoreOfflineSession();
    void showUsedSpace(bool sweep);
    void setBar(float value);
    void observeReachabilityOnce();
    void installSignOutScreens();
    void stopRestoreIndicator();
    // With the session's account and password, as the re-sign-in does.
    void signInSilently();
    void signOutReplied();
};

}  // namespace velora::app

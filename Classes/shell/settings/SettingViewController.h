#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/session/StoreVersionLookup.h"
#include "Classes/shell/settings/BouncePanel.h"
#include "Classes/shell/settings/PhotoBackupSwitches.h"
#include "Classes/shell/settings/ServerSignOut.h"
#include "Classes/uikit/NewProgress_ipad.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

class CloudsRecommendManagement;

// The account and settings sheet of the master list, from the interface
// file "SettingViewController": the account header with the used cloud
// space, the Wi-Fi-only, all-photos, new-photos and picture-quality
// switches, the guide, feedback, recommend, update and about rows, and the
// sign-out. The only writer of "WIFIBACKUP", "AUTOMATICSYNCHRONIZATION",
// "NEWIMAGEBACKUP" and "CURRENTTIME".
//
// The reachability observation and a pending store lookup end when the
// sheet is dismissed, so neither reaches a screen that is gone. A refused
// sign-out leaves the session signed in and the sheet open.
// Main thread.
class SettingViewController : public UIViewController,
                              public UITableViewDataSource,
                              public UITableViewDelegate,
                              public UIAlertViewDelegate {
public:
    static constexpr const char* kNibName = "SettingViewController";
    static constexpr const char* kTitle = "设置";
    static constexpr int kSignOutAlertTag = 101;
    static constexpr int kClearAlertTag = 123;
    static constexpr CGFloat kSwitchX = 410;
    static constexpr CGFloat kOlderSystemSwitchX = 394;
    static constexpr CGFloat kHeaderWidth = 540;
    static constexpr CGFloat kHeaderHeight = 120;
    static constexpr CGFloat kRowHeight = 44;
    static constexpr CGFloat kSectionGap = 5;
    static constexpr const char* kBackupStartingText = "开启自动备份...";
    static constexpr double kBackupStartingSeconds = 2.0;
    static constexpr const char* kSigningOutText = "正在注销...";
    static constexpr const char* kCompressedText = "压缩图片质量";
    static constexpr const char* kOriginalSizeText = "原始大小";

    explicit SettingViewController(std::optional<std::string> nibName);
    ~SettingViewController() override;

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // "完成": the sheet goes, animated.
    void cancel();
    void reachabilityChanged();

    // The switches.
    void wifiBackupSetting(UISwitch& sender);
    void PhotoAlbumAutomaticSynchronization();
    void backupNewImage();
    void sureBtn();

    void showHudLoad(const std::string& text);
    void hideHudLoad();

    // The update check: started only with a network (else the "no network"
    // alert); any published version that differs from ours offers the
    // store page, an unreadable reply counts as ours, a failure says nothing.
    void isUpload();
    void getNewVersion();
    bool isCheckingVersion() const { return versionLookup_ != nullptr; }
    void requestFinished(const std::string& published);
    void requestFailed();

    // Empties the application's Caches folder (its links are removed, never
    // followed), the file manager's thumbnails and folder tree, and tells
    // the outcome. No control of the sheet calls it.
    void clear();

    // The sign-out: asked, then confirmed by the authentication server
    // (1006) unless the session is offline or degraded, then done locally.
    void logout();
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void handleResponse(int type, int status);
    void realLoginOut();

    // "%.1fMB" below 1024 megabytes, else "%.1fG" of gigabytes.
    static std::string getCapacity(float megabytes);
    // The disk size text as megabytes; 0 unless it reads as a finite
    // number above 0.
    static float diskMegabytes(const std::optional<std::string>& diskSize);
    // The used megabytes of the session's disk and free size texts, kept
    // between 0 and the disk size.
    static float usedMegabytes(const std::optional<std::string>& diskSize,
                               const std::optional<std::string>& freeDiskSize);
    // used ÷ disk size, between 0 and 1; 0 without a disk size.
    static float usedShare(const std::optional<std::string>& diskSize,
                           const std::optional<std::string>& freeDiskSize);

    // An alert with these values, unless the session is offline.
    void showAlertView(const std::string& title, const std::string& message,
                       std::weak_ptr<UIAlertViewDelegate> delegate, const std::optional<std::string>& cancelButtonTitle,
                       const std::optional<std::string>& otherButtonTitle);

    // The bounce-in pop-up panel (BouncePanel) inside its superview, in a
    // window of its own over the screen; nothing calls it yet.
    void setAlertPanel(std::shared_ptr<UIView> panel, std::shared_ptr<UIView> panelSuperview);
    void showAlertView();
    void bounce1AnimationStopped();
    void bounce2AnimationStopped();
    void dismissAlertView();
    void alertViewIsRemoved();
    static CGAffineTransform transformForOrientation();
    const std::shared_ptr<UIWindow>& tempFullscreenWindow() const { return panel_->window(); }

    const std::shared_ptr<UITableView>& table() const { return table_; }
    const std::shared_ptr<UIButton>& logoutButton() const { return logoutButton_; }
    const std::shared_ptr<UISwitch>& synchroBtn() const { return synchroBtn_; }
    const std::shared_ptr<UISwitch>& backupNewBtn() const { return backupNewBtn_; }
    const std::shared_ptr<UISwitch>& swithBtn() const { return swithBtn_; }
    const std::shared_ptr<UITextField>& picQuality() const { return picQuality_; }
    const std::shared_ptr<NewProgress_ipad>& progressBar() const { return progressBar_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    bool isOnOffFlag() const { return backups_.isApplied(PhotoBackupSwitches::Which::AllPhotos); }
    bool isBackupNewBtnOnFlag() const { return backups_.isApplied(PhotoBackupSwitches::Which::NewPhotos); }

private:
    std::shared_ptr<UIButton> logoutButton_;
    const std::shared_ptr<BouncePanel> panel_ = std::make_shared<BouncePanel>();
    std::shared_ptr<UIButton> okButton_;
    std::shared_ptr<UIButton> cancelButton_;
    std::shared_ptr<NewProgress_ipad> progressBar_;
    std::shared_ptr<UITableView> table_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<UITextField> picQuality_;
    std::shared_ptr<UISwitch> swithBtn_;
    CloudsRecommendManagement* cloudsRecommendManagement_ = nullptr;
    std::shared_ptr<UISwitch> synchroBtn_;
    std::shared_ptr<UISwitch> backupNewBtn_;
    PhotoBackupSwitches backups_;
    std::shared_ptr<StoreVersionLookup> versionLookup_;
    ServerSignOut signOut_;

    std::weak_ptr<SettingViewController> weakSelf();
    void buildNavigationBar();
    void buildSwitches();
    void buildOverlay();
    void buildProgressBar();
    void showPictureQuality();
    std::shared_ptr<UITableViewCell> plainCell(UITableView& tableView, const char* identifier);
    std::shared_ptr<UITableViewCell> wifiCell(UITableView& tableView);
    std::shared_ptr<UITableViewCell> switchCell(UITableView& tableView, int row);
    std::shared_ptr<UITableViewCell> openerCell(UITableView& tableView, int section, int row);
    std::shared_ptr<UIView> accountHeader();
    void openGuide();
    void openRecommendation();

    const std::shared_ptr<UISwitch>& backupSwitch(PhotoBackupSwitches::Which which) const;
    void applyBackupSwitch(PhotoBackupSwitches::Which which);

    void signOutRefused();
    // Ends what must not outlive the sheet.
    void endObservation();
    // The split view the sheet was presented over.
    std::shared_ptr<UISplitViewController> splitView() const;
    void popFileManagerToRoot();
    bool removeCaches();
};

}  // namespace velora::app

/*
 * Builds the settings sheet and keeps its rows in step with the stored settings and the session.
 * viewDidLoad creates the switches, the overlay and the progress bar as members; the cell and
 * header builders later place these same objects in the row or header that the table asks for. A
 * reload, on appearing or on a reachability change, reads the stored values again. Callbacks of
 * the controls built here hold the screen weakly, and endObservation runs both on dismissal and on
 * destruction.
 */
#include "Classes/shell/settings/SettingViewController.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/sharing/CloudsRecommendManagement.h"
#include "Classes/shell/settings/AboutViewController.h"
#include "Classes/shell/settings/FeedBackViewController.h"
#include "Classes/shell/settings/SettingInfoCell.h"
#include "Classes/shell/settings/SettingsHooks.h"
#include "Classes/shell/settings/StorageUsage.h"
#include "Classes/uikit/UIColorExtend.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

constexpr int kSections = 5;
// Rows by section: the Wi-Fi switch, three photo rows, guide and feedback, recommend, update and
// about. switchCell, openerCell and the selection handler rely on this layout, so a change here
// has to be made there too.
constexpr int kRowsInSection[kSections] = {1, 3, 2, 1, 2};
constexpr const char* kAccountColor = "204480";
constexpr CGFloat kSettingsTitleFontSize = 18;

bool storedSwitch(const char* key) { return UserDefaults::standardUserDefaults().boolForKey(key); }

std::shared_ptr<UILabel> accountLabel(CGRect frame, CGFloat fontSize, std::string text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(UIColorExtend::getColor(kAccountColor));
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(std::move(text));
    return label;
}

}  // namespace

// Both callbacks capture a plain this, which works because signOut_ is a member and does not
// outlive the screen.
SettingViewController::SettingViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)),
      signOut_([this] { realLoginOut(); }, [this] { signOutRefused(); }) {}

// Covers a sheet that goes away without cancel; after a cancel the lookup is already empty.
SettingViewController::~SettingViewController() { endObservation(); }

// shared_from_this needs a shared_ptr that owns the screen, so this must not be called from the
// constructor or the destructor.
std::weak_ptr<SettingViewController> SettingViewController::weakSelf() {
    return std::static_pointer_cast<SettingViewController>(shared_from_this());
}

// The strings are the names the nib connects by, so renaming a member must leave them unchanged.
void SettingViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("table_", table_);
    connections.outlet("logoutButton", logoutButton_);
    connections.outlet("okButton", okButton_);
    connections.outlet("cancelButton", cancelButton_);
    connections.action("logout:", [this](UIControl&) { logout(); });
}

void SettingViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    buildNavigationBar();
    // An outlet that the nib does not connect stays null, hence the checks here and below.
    if (table_) {
        table_->setBackgroundView(std::make_shared<UIView>());
        table_->setBackgroundColor(UIColor::clearColor());
    }
    if (logoutButton_) logoutButton_->setBackgroundImage(UIImage::imageNamed("logout"));
    // These members have to exist before the table asks for rows, because the cell and header
    // builders use them without a null check.
    buildSwitches();
    buildOverlay();
    buildProgressBar();
    std::weak_ptr<SettingViewController> self = weakSelf();
    // Registered under this, the same pointer that endObservation removes by. The weak pointer
    // keeps the registration from owning the sheet.
    NotificationCenter::defaultCenter().addObserver(this, UpDownloaderCommon::kReachabilityChangedNotification, nullptr,
                                                    [self](const Notification&) {
                                                        if (auto screen = self.lock()) screen->reachabilityChanged();
                                                    });
}

void SettingViewController::buildNavigationBar() {
    setTitle(kTitle);
    if (auto navigation = navigationController()) {
        const auto bar = navigation->navigationBar();
        bar->setTintColor(UIColor::colorWithRed(0, 0.6, 0.9, 1));
        // Bar images came with iOS 5, so an older system keeps only the tint.
        if (systemVersionIsAtLeast(5) && UINavigationBar::respondsToSetBackgroundImage())
            bar->setBackgroundImage(UIImage::imageNamed("bg1"), UIBarMetrics::Default);
    }
    auto done = std::make_shared<UIButton>(CGRect{{0, 0}, {52, 32}});
    done->setBackgroundImage(UIImage::imageNamed("butOver"));
    done->setTitle("完成");
    done->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    std::weak_ptr<SettingViewController> self = weakSelf();
    done->addTarget(self, [self](UIControl&) {
        if (auto screen = self.lock()) screen->cancel();
    });
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(done));
}

void SettingViewController::buildSwitches() {
    // The three switches can share one frame because each goes into a row of its own. Before
    // system version 5 they sit 16 points further left, at 394 instead of 410.
    const CGFloat x = systemVersionIsAtLeast(5) ? kSwitchX : kOlderSystemSwitchX;
    const CGRect frame{{x, 10}, {70, 40}};
    swithBtn_ = std::make_shared<UISwitch>(frame);
    synchroBtn_ = std::make_shared<UISwitch>(frame);
    backupNewBtn_ = std::make_shared<UISwitch>(frame);
    std::weak_ptr<SettingViewController> self = weakSelf();
    // Wraps a member function as a control callback that does nothing once the screen is gone.
    auto on = [self](void (SettingViewController::*action)()) {
        return [self, action](UIControl&) {
            if (auto screen = self.lock()) ((*screen).*action)();
        };
    };
    swithBtn_->addTarget(self, on(&SettingViewController::sureBtn), UIControlEventTouchUpInside);
    backupNewBtn_->addTarget(self, on(&SettingViewController::backupNewImage), UIControlEventValueChanged);
    synchroBtn_->addTarget(self, on(&SettingViewController::PhotoAlbumAutomaticSynchronization),
                           UIControlEventValueChanged);

    picQuality_ = std::make_shared<UITextField>(CGRect{{300, 15}, {100, 40}});
    picQuality_->setFont(UIFont::systemFontOfSize(12));
    picQuality_->setTextColor(UIColor::grayColor());
    // The field only displays text, so a touch must not start editing.
    picQuality_->setUserInteractionEnabled(false);
    showPictureQuality();
}

// Text and switch are set from one reading of the choice, so they agree after each call.
void SettingViewController::showPictureQuality() {
    const bool compressed = Common::sharedManager().ischooseSettingPic();
    picQuality_->setText(compressed ? kCompressedText : kOriginalSizeText);
    swithBtn_->setOn(compressed);
}

void SettingViewController::buildOverlay() {
    progressHUD_ = std::make_shared<ProgressHUD>(CGRect{{0, 0}, {516, 625}});
    progressHUD_->setLabelText("加载中...");
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    // The navigation controller's view includes the bar, so the overlay lies above that too;
    // without a navigation controller the sheet's own view takes it.
    const auto navigation = navigationController();
    (navigation ? navigation->view() : view())->addSubview(progressHUD_);
}

// The bar belongs to no view yet; accountHeader adds it to the header it builds.
void SettingViewController::buildProgressBar() {
    progressBar_ = std::make_shared<NewProgress_ipad>(CGRect{{37, 85}, {470, 16}});
    progressBar_->setMinValue(0);
    progressBar_->setMaxValue(100);
    progressBar_->setRadius(6);
    progressBar_->setClickType(false);
    progressBar_->setLineColor(UIColorExtend::getColor("c2c2c2"));
    progressBar_->setProgressRemainingColor(UIColor::colorWithPatternImage(UIImage::imageNamed("progressBg.png")));
    progressBar_->setProgressColor(UIColor::colorWithPatternImage(UIImage::imageNamed("progressView.png")));
    progressBar_->setIsRemember(true);
}

void SettingViewController::viewWillAppear(bool animated) {
    if (table_) table_->reloadData();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    // The opening animation runs only when the flag is set and the session is online, and it
    // clears the flag, so the next appearance goes to the used share instead. While the session is
    // offline the flag stays set, and the animation waits for a later appearance.
    if (settingSpaceAnimateFlag && session.online() == "1") {
        progressBar_->startProgressAnimate(true);
        settingSpaceAnimateFlag = false;
    } else {
        progressBar_->setTargetValue(StorageUsage(session.diskSize(), session.freeDiskSize()).usedShare());
    }
    UIViewController::viewWillAppear(animated);
}

// Only the three button outlets are released, and a later load of the nib connects them again. The
// table and the controls built in code keep their objects.
void SettingViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    logoutButton_.reset();
    okButton_.reset();
    cancelButton_.reset();
}

bool SettingViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// The reload also builds a new account header, whose online or offline mark depends on the
// network.
void SettingViewController::reachabilityChanged() {
    if (table_) table_->reloadData();
}

// Observation ends before the dismissal begins, so no reachability change reloads the table while
// the sheet animates away.
void SettingViewController::cancel() {
    endObservation();
    dismissModalViewControllerAnimated(true);
}

void SettingViewController::endObservation() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // isCheckingVersion reads this pointer, so the reset after the cancel is what makes it answer
    // false.
    if (versionLookup_) versionLookup_->cancel();
    versionLookup_.reset();
}

// ----- the table -----

int SettingViewController::numberOfSectionsInTableView(UITableView&) { return kSections; }

// A section outside 0 to 4 has no rows, instead of reading past the array.
int SettingViewController::tableViewNumberOfRowsInSection(UITableView&, int section) {
    return section >= 0 && section < kSections ? kRowsInSection[section] : 0;
}

std::optional<CGFloat> SettingViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

// Section 0 gets the 120 points that accountHeader fills; the other sections have no header view,
// only a gap of 5 points.
std::optional<CGFloat> SettingViewController::tableViewHeightForHeaderInSection(UITableView&, int section) {
    return section == 0 ? kHeaderHeight : kSectionGap;
}

std::shared_ptr<UIView> SettingViewController::tableViewViewForHeaderInSection(UITableView&, int section) {
    return section == 0 ? accountHeader() : nullptr;
}

std::shared_ptr<UITableViewCell> SettingViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                      const NSIndexPath& indexPath) {
    // Sections 0 and 1 hold switches, while sections 2 to 4 open something and share one builder.
    switch (indexPath.section()) {
    case 0:
        return wifiCell(tableView);
    case 1:
        return switchCell(tableView, indexPath.row());
    default:
        return openerCell(tableView, indexPath.section(), indexPath.row());
    }
}

// A reused cell still has the text, font and subviews of its last use, so each caller sets again
// whatever its rows need.
std::shared_ptr<UITableViewCell> SettingViewController::plainCell(UITableView& tableView, const char* identifier) {
    if (auto reused = tableView.dequeueReusableCellWithIdentifier(identifier)) return reused;
    return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier);
}

std::shared_ptr<UITableViewCell> SettingViewController::wifiCell(UITableView& tableView) {
    auto cell = SettingInfoCell::dequeueOrLoad(tableView, "SettingCellIdentifier1");
    cell->userInfoLabel->setText("仅在wifi条件下备份");
    cell->userInfoLabel->setFont(UIFont::boldSystemFontOfSize(kSettingsTitleFontSize));
    cell->userSwitch->setOn(storedSwitch(UpDownloaderCommon::kWifiBackupKey));
    std::weak_ptr<SettingViewController> self = weakSelf();
    // A reused cell still carries the target of its last use. Without the removal, targets would
    // pile up and one change of the switch could run wifiBackupSetting several times.
    cell->userSwitch->removeTarget(this, UIControlEventValueChanged);
    cell->userSwitch->addTarget(
        self,
        [self](UIControl& sender) {
            // The target sits on the cell's UISwitch, which is what makes this cast valid.
            if (auto screen = self.lock()) screen->wifiBackupSetting(static_cast<UISwitch&>(sender));
        },
        UIControlEventValueChanged);
    return cell;
}

// row indexes both arrays unchecked; the count of 3 for section 1 keeps it between 0 and 2.
std::shared_ptr<UITableViewCell> SettingViewController::switchCell(UITableView& tableView, int row) {
    static constexpr const char* kIdentifiers[] = {"SettingCellIdentifier", "backupNewImage", "PicCell"};
    static constexpr const char* kTitles[] = {"备份全部照片", "仅备份最新照片", "上传图片质量"};
    // Each row has its own identifier because the subviews differ; with a shared one, a reused
    // cell could still show another row's switch.
    auto cell = plainCell(tableView, kIdentifiers[row]);
    cell->textLabel()->setText(kTitles[row]);
    if (row == 0 || row == 1) {
        const auto which = row == 0 ? PhotoBackupSwitches::Which::AllPhotos : PhotoBackupSwitches::Which::NewPhotos;
        // load also makes the stored value the applied one, so a later turnOn or turnOff compares
        // with what the switch shows. If all photos is stored as on, the row shows on and turnOn
        // for it does nothing.
        backupSwitch(which)->setOn(backups_.load(which));
        // Adding a view that already has a superview moves it, so the one switch follows its row
        // into a new cell.
        cell->addSubview(backupSwitch(which));
    } else {
        cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(kSettingsTitleFontSize));
        cell->addSubview(picQuality_);
        cell->addSubview(swithBtn_);
    }
    return cell;
}

std::shared_ptr<UITableViewCell> SettingViewController::openerCell(UITableView& tableView, int section, int row) {
    // Indexed by section and row, hence the two empty entries in front: section 4, row 1 gives
    // "关于". The null fills the place of the second row that section 3 does not have.
    static constexpr const char* kTitles[kSections][2] = {
        {}, {}, {"新手引导", "意见反馈"}, {"将Velora推荐给好友", nullptr}, {"检查更新", "关于"}};
    // Sections 3 and 4 can exchange cells under one identifier, because text, font and accessory
    // are set on each pass.
    auto cell = plainCell(tableView, section == 2 ? "defaultCellIdentifier" : "Cell");
    cell->textLabel()->setText(kTitles[section][row]);
    cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(kSettingsTitleFontSize));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

// Each call builds a new header, so the account, the online mark and the storage text are as fresh
// as the last reload. Only progressBar_ is kept, and it moves from the old header to the new one.
std::shared_ptr<UIView> SettingViewController::accountHeader() {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    auto header = std::make_shared<UIImageView>(UIImage::imageNamed("bg2.png"));
    header->setFrame({{0, 0}, {kHeaderWidth, kHeaderHeight}});
    // An image view ignores touches by default, and its subviews with it, so the bar inside would
    // get none.
    header->setUserInteractionEnabled(true);

    auto avatar = std::make_shared<UIImageView>(CGRect{{6, 0}, {67, 67}});
    avatar->setImage(UIImage::imageNamed("touxiang.png"));
    avatar->setImage(UIImage::imageNamed("100"));
    auto holder = std::make_shared<UIView>(CGRect{{24, 15}, {73, 67}});
    holder->addSubview(avatar);
    header->addSubview(holder);

    auto account = accountLabel({{105, 15}, {300, 30}}, 36, session.userID().value_or(""));
    // The frame gives only the position; the label then takes the size of the ID's text, which is
    // empty when the session has no ID.
    account->sizeToFit();
    header->addSubview(account);
    header->addSubview(accountLabel({{105, 55}, {300, 30}}, 18, "当前登录Tolvan帐号"));
    // Either sign is enough: a session at "1" still shows as offline without a network, and with a
    // network only "0" does.
    const bool offline = !UpDownloaderCommon::hasNetWork() || session.online() == "0";
    header->addSubview(accountLabel({{330, 25}, {80, 30}}, 18, offline ? "(离线)" : "(在线)"));
    header->addSubview(progressBar_);

    // One usage object feeds both the text and the bar, so the two show the same figures.
    const StorageUsage usage(session.diskSize(), session.freeDiskSize());
    auto capacity = accountLabel({{413, 64}, {150, 14}}, 14, usage.text());
    header->addSubview(capacity);
    header->bringSubviewToFront(capacity);
    progressBar_->setCurrentValue(usage.usedShare());
    return header;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Done before the branches, so the highlight fades whichever row was chosen. Rows of sections
    // 0 and 1 match no branch, since they act through their switches.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const int section = indexPath.section();
    const int row = indexPath.row();
    if (section == 2 && row == 0) {
        openGuide();
    } else if (section == 2 && row == 1) {
        auto feedback = std::make_shared<FeedBackViewController>(FeedBackViewController::kNibName);
        feedback->setIsPushFromSetting(true);
        // The push needs a navigation controller, so the sheet has to be presented inside one; the
        // about row relies on this too.
        navigationController()->pushViewController(feedback, true);
    } else if (section == 3) {
        openRecommendation();
    } else if (section == 4 && row == 0) {
        isUpload();
    } else if (section == 4 && row == 1) {
        navigationController()->pushViewController(std::make_shared<AboutViewController>(AboutViewController::kNibName),
                                                   true);
    }
}

void SettingViewController::openGuide() {
    const auto guide = SettingsHooks::makeGuide();
    // Without a guide nothing is presented, and the new-user mark stays as it was.
    if (!guide) return;
    // Set before the guide is presented, so the mark is already true when the guide appears.
    AppContextManagement::shareAppContextManagement().setIsNewUser(true);
    guide->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    guide->setModalTransitionStyle(UIModalTransitionStyle::CoverVertical);
    presentModalViewController(guide, true);
}

// ----- the pop-up panel -----

void SettingViewController::setAlertPanel(std::shared_ptr<UIView> panel, std::shared_ptr<UIView> panelSuperview) {
    // This and the calls below only hand on to panel_, which is created with the sheet and is
    // const, so they need no null check.
    panel_->setPanel(std::move(panel), std::move(panelSuperview));
}

void SettingViewController::showAlertView() { panel_->show(); }

void SettingViewController::bounce1AnimationStopped() { panel_->bounce1AnimationStopped(); }

void SettingViewController::bounce2AnimationStopped() { panel_->bounce2AnimationStopped(); }

void SettingViewController::dismissAlertView() { panel_->dismiss(); }

void SettingViewController::alertViewIsRemoved() { panel_->removed(); }

// Static like the function it calls, so it needs neither a sheet nor a panel.
CGAffineTransform SettingViewController::transformForOrientation() { return BouncePanel::transformForOrientation(); }

void SettingViewController::openRecommendation() {
    // The sheet does not own this shared object; the plain pointer only refers to it.
    cloudsRecommendManagement_ = &CloudsRecommendManagement::shareCloudsRecommendManagement();
    // Handed over as a weak pointer, so the call itself adds no owner that would keep a dismissed
    // sheet alive.
    cloudsRecommendManagement_->setRootViewController(weak_from_this());
    cloudsRecommendManagement_->cloudsRecommendSheet(false);
}

}  // namespace velora::app

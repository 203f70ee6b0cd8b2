/*
 * Runs merge, upload and download of the phone's contacts from three tiles and shows the cloud and
 * phone counts. A tapped tile sets btnTag_, eventBeganTo checks the conditions and starts the
 * matching engine, and the answers come back through a forwarder to synProgress, synContactSucess
 * or synContactFail, which find the tile again from btnTag_. A success also writes the log and the
 * tile's date, then fetches the counts anew. forwarder_ doubles as the mark of a run under way,
 * which the count answers consult before they end the waiting.
 */
#include "Classes/contacts/ContactsViewController.h"

#include <algorithm>
#include <charconv>

#include "Classes/contacts/CloudContactsViewController.h"
#include "Classes/contacts/ContactsBarParts.h"
#include "Classes/contacts/ContactsHelper.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/uikit/UIColorExtend.h"
#include "Classes/uikit/FirstWindow.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

namespace {

// The toolbar and overlay frames are in the coordinates of the host that showToolbar picks; the
// counts and detail frames are in the screen's own view.
constexpr CGRect kToolbarFrame{{0, 76}, {320, 48}};
constexpr CGRect kCountsFrame{{10, 340}, {300, 60}};
constexpr CGRect kDetailFrame{{320, 33}, {498, 670}};
constexpr CGRect kOverlayFrame{{0, 0}, {320, 700}};
constexpr CGSize kCountIconSize{16, 16};
constexpr const char* kPromptTitle = "提示";
constexpr const char* kOkTitle = "确定";

// What each tile shows and says about its run.
struct TileKind {
    CGRect frame;
    const char* title;
    const char* message;
    const char* icon;
    // Written to the log as "STATUS" when the run succeeds.
    const char* status;
    // The alert's title when the engine sent an error text.
    const char* failedTitle;
    // The alert's text when the engine sent none.
    const char* failedMessage;
};

// Indexed by tile number less one, so the order must follow the tile constants. The 60-point tiles
// start 66 points apart, which leaves gaps of 6.
constexpr TileKind kTileKinds[] = {
    {{{10, 108}, {300, 60}}, "合并通讯录", "手机通讯录和网络通讯录合并", "iconList1.png", "合并成功", "提示:同步失败", "同步失败"},
    {{{10, 174}, {300, 60}}, "上传通讯录", "用手机通讯录覆盖网络通讯录", "iconList2.png", "上传成功", "提示:备份失败", "备份失败"},
    {{{10, 240}, {300, 60}}, "下载通讯录", "用网络通讯录覆盖手机通讯录", "iconList3.png", "下载成功", "提示:恢复失败", "恢复失败"},
};

// The tile (1 to 3) of a run's kind.
int tileOfRun(std::int32_t runTag) {
    // Any tag other than upload or merge counts as a download, so a tile is found for every value.
    switch (runTag) {
        case ContactsViewController::kUploadRun: return ContactsViewController::kUploadTile;
        case ContactsViewController::kMergeRun: return ContactsViewController::kMergeTile;
        default: return ContactsViewController::kDownloadTile;
    }
}

// The date slot of a run's kind in the stored list.
std::size_t dateSlotOfRun(std::int32_t runTag) { return static_cast<std::size_t>(tileOfRun(runTag) - 1); }

void alert(const std::string& title, const std::string& message) {
    std::make_shared<UIAlertView>(title, message, std::weak_ptr<UIAlertViewDelegate>(), kOkTitle,
                                  std::vector<std::string>{})
        ->show();
}

// A counter of an INFO text: its leading integer, 0 when there is none.
int counterOf(const Dict& info, const char* name) {
    const Value value = info.get(name);
    if (!value.isString()) return 0;
    const std::string& text = value.string();
    const char* begin = text.data();
    while (begin != text.data() + text.size() && *begin == ' ') ++begin;
    int number = 0;
    // from_chars does not skip spaces itself, hence the loop above, and it stops at the first
    // character that is no digit: " 12x" gives 12. On no digits or an overflow it leaves the 0.
    std::from_chars(begin, text.data() + text.size(), number);
    return number;
}

UIColor patternOf(const char* image) { return UIColor::colorWithPatternImage(UIImage::imageNamed(image)); }

}  // namespace

// The engines may outlive the screen, so their ways back to it are cut first. The bar and overlay
// hang on the navigation view and would stay there, and a screen that goes while waiting would
// leave the navigation view and first window without touches.
ContactsViewController::~ContactsViewController() {
    if (forwarder_) forwarder_->detach();
    for (const std::shared_ptr<SyncNetworkEngine>& engine :
         {std::static_pointer_cast<SyncNetworkEngine>(downloadAction_), std::static_pointer_cast<SyncNetworkEngine>(uploadAction_),
          std::static_pointer_cast<SyncNetworkEngine>(syncontact_)}) {
        if (engine) engine->setDelegate(nullptr);
    }
    if (online_) online_->setDelegate({});
    if (progressHUD_) {
        progressHUD_->hide(false);
        progressHUD_->removeFromSuperview();
    }
    if (navToolbar_) navToolbar_->removeFromSuperview();
    if (auto* navigation = navigationView()) navigation->setUserInteractionEnabled(true);
    FirstWindow::takeTouches(true);
}

// For button actions and posted work, which must not keep the screen alive. The screen has to be
// owned by a shared_ptr.
std::weak_ptr<ContactsViewController> ContactsViewController::weakSelf() {
    return std::static_pointer_cast<ContactsViewController>(shared_from_this());
}

// Null while the screen is in no navigation controller; callers have to check.
UIView* ContactsViewController::navigationView() const {
    auto navigation = navigationController();
    return navigation ? navigation->view().get() : nullptr;
}

bool ContactsViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// The order matters. The view is set before anything uses view(); creatContactView makes the label
// that showDeviceCount fills; creatProgressView makes the tiles that creatContactDetail resets.
// The overlay comes after these, which is why setWaiting allows for its absence.
void ContactsViewController::loadView() {
    NDRecordStatistics::eventStatisticsBegan(kUsageEvent);
    setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
    auto background = std::make_shared<UIImageView>(CGRect{{0, 33}, {817, 670}});
    background->setImage(UIImage::imageNamed("background"));
    background->setUserInteractionEnabled(true);
    view()->addSubview(background);
    auto table = std::make_shared<UIImageView>(CGRect{{0, 76}, {320, 673}});
    table->setImage(UIImage::imageNamed("doc_table_background"));
    view()->addSubview(table);

    creatToolbar();
    creatContactView();
    creatProgressView();
    creatContactDetail();
    showDeviceCount();

    detail_ = ContactsDetailView::create(kDetailFrame);
    detail_->setBackgroundColor(UIColor::clearColor());
    detail_->setHidden(true);
    view()->addSubview(detail_);

    progressHUD_ = std::make_shared<ProgressHUD>(kOverlayFrame);
    progressHUD_->setLabelText(kWaiting);
    progressHUD_->setBackgroundColor(UIColor::clearColor());

    creatRequest();
    NDRecordStatistics::eventStatisticsEnd(kUsageEvent, AppContextManagement::shareAppContextManagement().userID(), true);
}

// Only builds the bar; showToolbar attaches it once the screen appears.
void ContactsViewController::creatToolbar() {
    navToolbar_ = ContactsBarParts::toolbar(kToolbarFrame, {{-1, 0}, {322, 48}});
    auto logButton = ContactsBarParts::button({{230, 8}, {80, 30}}, "butSave.png", kLogButtonTitle);
    logButton->addTarget(weakSelf(), [self = weakSelf()](UIControl&) {
        if (auto screen = self.lock()) screen->beginToSync();
    });
    navToolbar_->addSubview(logButton);
    navToolbar_->addSubview(ContactsBarParts::title({{100, 5}, {100, 30}}, "通讯录"));
}

// The bar and the overlay live on the navigation view, above the screen.
void ContactsViewController::showToolbar() {
    UIView* navigation = navigationView();
    // Without a navigation controller the screen's own view takes both. The superview checks make
    // repeated calls harmless, as viewDidAppear and getContactCount both come here.
    UIView& host = navigation ? *navigation : *view();
    if (navToolbar_->superview().get() != &host) host.addSubview(navToolbar_);
    if (progressHUD_->superview().get() != &host) host.addSubview(progressHUD_);
}

void ContactsViewController::creatContactView() {
    auto box = std::make_shared<UIImageView>(kCountsFrame);
    box->setImage(UIImage::imageNamed("06.png"));
    view()->addSubview(box);
    auto counts = std::make_shared<UIView>(kCountsFrame);
    counts->setBackgroundColor(UIColor::clearColor());
    for (const auto& [image, origin] : {std::pair{"icon01.png", CGPoint{8, 12}}, std::pair{"icon02.png", CGPoint{12, 37}}}) {
        auto icon = std::make_shared<UIImageView>(CGRect{origin, kCountIconSize});
        icon->setImage(UIImage::imageNamed(image));
        icon->setContentMode(UIViewContentMode::ScaleAspectFit);
        counts->addSubview(icon);
    }
    counts->addSubview(ContactsBarParts::label({{30, 5}, {100, 30}}, "云端通讯录:", 10, UIColor::whiteColor()));
    counts->addSubview(ContactsBarParts::label({{30, 30}, {100, 30}}, "本地通讯录:", 10, UIColor::whiteColor()));
    // Empty until the first count arrives: contactCountSucess or contactCountFail fills this one,
    // showDeviceCount the one below.
    cloudCount_ = ContactsBarParts::label({{100, 5}, {100, 30}}, "", 10, UIColor::whiteColor());
    myCount_ = ContactsBarParts::label({{100, 30}, {100, 30}}, "", 10, UIColor::whiteColor());
    counts->addSubview(cloudCount_);
    counts->addSubview(myCount_);

    contactBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    contactBtn_->setFrame({{170, 25}, {130, 30}});
    contactBtn_->setTitle(std::string(kCloudButtonTitle));
    contactBtn_->setTitleColor(UIColorExtend::getColor("0068D7"));
    contactBtn_->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    contactBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    contactBtn_->addTarget(weakSelf(), [self = weakSelf()](UIControl&) {
        if (auto screen = self.lock()) screen->getMyContacts();
    });
    counts->addSubview(contactBtn_);
    view()->addSubview(counts);
}

void ContactsViewController::creatProgressView() {
    for (int tag = kMergeTile; tag <= kDownloadTile; ++tag) {
        const TileKind& kind = kTileKinds[tag - 1];
        auto bar = std::make_shared<ContactsViewProgressBar>(kind.frame);
        bar->setMinValue(0);
        bar->setMaxValue(100);
        bar->setRadius(6);
        // buttonPressAction tells the tiles apart by this number, and the tile's slot in tiles_ is
        // one less.
        bar->setTypeTag(tag);
        bar->setClickType(true);
        // Cast in two steps because shared_from_this yields a base-class pointer unrelated to the
        // delegate interface; the way leads through this class.
        bar->setProgressBarDelegate(std::static_pointer_cast<NewProgressBarDelegate>(
            std::static_pointer_cast<ContactsViewController>(shared_from_this())));
        bar->setLineColor(UIColorExtend::getColor("c2c2c2"));
        bar->setProgressRemainingColor(patternOf("list2.png"));
        bar->setProgressColor(patternOf("tiao(2).png"));
        bar->setTitle(kind.title, kind.message);
        bar->setIconImg(UIImage::imageNamed(kind.icon));
        view()->addSubview(bar);
        tiles_[static_cast<std::size_t>(tag - 1)] = bar;
    }
}

// The user's ID is part of the key, so accounts on one device keep separate dates. A missing ID is
// formatted as an empty text.
std::string ContactsViewController::datesKey() const {
    return format(kDatesKeyFormat, AppContextManagement::shareAppContextManagement().userID().value_or(""));
}

// Three date texts, whatever the defaults held.
ArrayRef ContactsViewController::readDates(const Value& stored) {
    // Starting from three empty texts lets creatContactDetail call string() on each slot
    // unchecked: a stored value that is no array, or an entry that is no text, leaves the empty
    // text in place.
    auto dates = Array::make({"", "", ""});
    if (!stored.isArray()) return dates;
    for (std::size_t slot = 0; slot < 3; ++slot) {
        const Value date = stored.array()->get(slot);
        if (date.isString()) dates->set(slot, date);
    }
    return dates;
}

void ContactsViewController::creatContactDetail() {
    contactArr_ = readDates(UserDefaults::standardUserDefaults().objectForKey(datesKey()));
    for (std::size_t slot = 0; slot < tiles_.size(); ++slot) {
        tiles_[slot]->setIsFinsh(false);
        tiles_[slot]->setCurrentValue(0);
        tiles_[slot]->setbackUpData(contactArr_->get(slot).string());
    }
    setProgreesButtonEnabelYES();
}

void ContactsViewController::showDeviceCount() {
    // Besides being shown, the number decides whether buttonPressAction allows an upload, and it
    // is the changed count that a finished upload logs.
    contactCount_ = std::max<std::int32_t>(0, ContactsHelper::getAllPersonCount());
    myCount_->setText(format("%d", contactCount_));
}

// Only the count engine gets its delegate here. The three run engines get a fresh forwarder at the
// start of each run, in eventBeganTo.
void ContactsViewController::creatRequest() {
    online_ = std::make_shared<OnLineContactsEngine>();
    online_->setDelegate(std::static_pointer_cast<OnLineContactsEngineDelegate>(
        std::static_pointer_cast<ContactsViewController>(shared_from_this())));
    downloadAction_ = std::make_shared<DownloadContactEngine>();
    uploadAction_ = std::make_shared<UploadContactEngine>();
    syncontact_ = std::make_shared<SynContactEngine>();
}

void ContactsViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    showToolbar();
    firstAppear_ = true;
    // Fetched on every appearance, so the counts are also renewed on the way back from the cloud
    // list, where contacts can be deleted.
    getContactCount();
}

void ContactsViewController::viewWillDisappear(bool animated) {
    // The bar would cover the next screen.
    navToolbar_->removeFromSuperview();
    // The navigation view is shared with the next screen, which would otherwise come up without
    // touches if this one was waiting.
    if (auto* navigation = navigationView()) navigation->setUserInteractionEnabled(true);
    UIViewController::viewWillDisappear(animated);
}

void ContactsViewController::getMyContacts() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<CloudContactsViewController>(), true);
}

// Starts no run: it shows or hides the log panel.
void ContactsViewController::beginToSync() { detail_->setHidden(!detail_->isHidden()); }

void ContactsViewController::getContactCount() {
    showToolbar();
    // The overlay stays until the answer: contactCountSucess or contactCountFail hides it, unless
    // a run is then under way. A missing token is sent as an empty text.
    progressHUD_->show(false);
    showDeviceCount();
    online_->startWithMSession(AppContextManagement::shareAppContextManagement().aasToken().value_or(""));
}

// A count that comes while a run is under way leaves the waiting to the run.
void ContactsViewController::contactCountSucess(const std::string& count) {
    if (!forwarder_) setWaiting(false);
    cloudCount_->setText(count);
}

// The engine's code and text are not shown; a fixed alert and a fixed text in place of the number
// stand for any failure.
void ContactsViewController::contactCountFail(std::int32_t, const std::string&) {
    if (!forwarder_) setProgreesButtonEnabelYES();
    alert(kPromptTitle, kCountFailedMessage);
    cloudCount_->setText(kCountFailedText);
}

void ContactsViewController::setWaiting(bool waiting) {
    // Without fading: a fade-out still running would hide the next showing.
    if (progressHUD_) waiting ? progressHUD_->show(false) : progressHUD_->hide(false);
    // Touches are switched at three levels, the navigation view, the screen's view and the first
    // window. A path that turns waiting on must therefore lead to a call that turns it off, or the
    // app stays without touches.
    if (auto* navigation = navigationView()) navigation->setUserInteractionEnabled(!waiting);
    view()->setUserInteractionEnabled(!waiting);
    FirstWindow::takeTouches(!waiting);
}

// Goes further than setWaiting(false): it also gives touches back to the tiles, one of which
// buttonPressAction had disabled.
void ContactsViewController::setProgreesButtonEnabelYES() {
    setWaiting(false);
    for (const auto& bar : tiles_) bar->setUserInteractionEnabled(true);
}

// Depends on btnTag_, which must keep its value until the run's last answer, as progress and
// result carry no tag of their own.
ContactsViewProgressBar& ContactsViewController::runTile() const { return *tile(tileOfRun(btnTag_)); }

void ContactsViewController::buttonPressAction(int typeTag) {
    if (typeTag == kUploadTile) {
        // An upload replaces the network book with the phone's, so an empty phone book is refused.
        // btnTag_ is left as it was.
        if (contactCount_ <= 0) return alert(kPromptTitle, kEmptyBookMessage);
        btnTag_ = kUploadRun;
    } else {
        btnTag_ = typeTag == kMergeTile ? kMergeRun : kDownloadRun;
    }
    // Looked up after btnTag_ is set, since runTile reads it. The tile is disabled before
    // eventBeganTo, which enables it again if the run is refused.
    ContactsViewProgressBar& bar = runTile();
    const TileKind& kind = kTileKinds[tileOfRun(btnTag_) - 1];
    bar.setIsFinsh(false);
    bar.setUserInteractionEnabled(false);
    bar.setCurrentValue(0);
    bar.setTitle(kind.title, kind.message);
    runProgressAnimate(bar);
    eventBeganTo();
}

void ContactsViewController::runProgressAnimate(ContactsViewProgressBar& bar) {
    bar.setMaxValue(100);
    bar.startProgressAnimate();
    bar.setMinValue(0);
    bar.setLineColor(UIColorExtend::getColor("c2c2c2"));
    bar.setProgressRemainingColor(patternOf("list2"));
    bar.setProgressColor(patternOf("tiao(2)"));
}

// A degraded sign-in may not sync. The network check that alerts is left to
// eventBeganTo, so that no network gives one alert, not two.
bool ContactsViewController::errorAlertView() {
    // A guestUser of "0" may sync; any other value is refused. True means the run is refused and
    // the user has been told. Offline, a guest gets false here and is stopped by the network check
    // in eventBeganTo.
    if (AppContextManagement::shareAppContextManagement().guestUser() != "0" || !UpDownloaderCommon::hasNetWork())
        return false;
    alert(kPromptTitle, kGuestMessage);
    return true;
}

// The engines are kept and reused from run to run; the merge and download engines are made here if
// absent.
std::shared_ptr<SyncNetworkEngine> ContactsViewController::engineForRun() {
    switch (btnTag_) {
        case kUploadRun: return uploadAction_;
        case kMergeRun:
            if (!syncontact_) syncontact_ = std::make_shared<SynContactEngine>();
            return syncontact_;
        default:
            if (!downloadAction_) downloadAction_ = std::make_shared<DownloadContactEngine>();
            return downloadAction_;
    }
}

// The checks run from left to right and stop at the first refusal, so the later ones are not
// asked.
void ContactsViewController::eventBeganTo() {
    ContactsViewProgressBar& bar = runTile();
    // A refused run leaves its tile as it was: nothing ran.
    if (errorAlertView() || !UpDownloaderCommon::isHaveNetWork() || !UpDownloaderCommon::allowUploadBackup()) {
        bar.setIsNetError(false);
        bar.setUserInteractionEnabled(true);
        return;
    }
    bar.setIsNetError(true);
    // Cuts off the previous run's forwarder, so a late answer from it cannot be taken for one of
    // the new run.
    endRun();
    forwarder_ = std::make_shared<SyncDelegateForwarder>(std::static_pointer_cast<SyncNetworkEngineDelegate>(
        std::static_pointer_cast<ContactsViewController>(shared_from_this())));
    // Kept after the run ends: finishRun reads its traffic and synContactFail cancels it.
    curSync_ = engineForRun();
    // Set before the start, so that no answer finds the engine without its delegate.
    curSync_->setDelegate(forwarder_);
    curSync_->startWithMSession(AppContextManagement::shareAppContextManagement().aasToken().value_or(""));
    setProgreesButtonEnabelNO();
}

void ContactsViewController::endRun() {
    // Detached before it is let go, because an engine may still hold it. The null pointer then
    // tells the count answers that no run is under way.
    if (forwarder_) forwarder_->detach();
    forwarder_.reset();
}

void ContactsViewController::synProgress(float progress) { runTile().setCurrentValue(progress); }

// Splits "name:value" lines: "add:3\ndelete:1\nreplace:2" gives three pairs with the values as
// texts. A line without a colon is skipped, and an empty text gives an empty dictionary.
DictRef ContactsViewController::conversionDic(const std::string& info) {
    auto pairs = Dict::make();
    std::size_t start = 0;
    while (start <= info.size()) {
        std::size_t end = info.find('\n', start);
        if (end == std::string::npos) end = info.size();
        const std::string line = info.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::size_t next = line.find(':', colon + 1);
            // The value ends at a second colon. In "add:3:x" the colons are at 3 and 5, so the
            // length is 5 - 3 - 1 = 1 and the value is "3".
            pairs->set(line.substr(0, colon), line.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1));
        }
        // Steps over the line break. After the last line start is size + 1, which ends the loop.
        start = end + 1;
    }
    return pairs;
}

void ContactsViewController::synContactSucess(const std::string& result) {
    // btnTag_ outlives this call, so the switch still knows the kind of run.
    endRun();
    const DictRef info = conversionDic(result);
    switch (btnTag_) {
        case kUploadRun: {
            // An upload takes its number from the phone's book rather than from the result, so the
            // book is counted afresh first.
            showDeviceCount();
            finishRun(kTileKinds[kUploadTile - 1].status, contactCount_);
            break;
        }
        case kMergeRun:
            // A merge counts all three kinds of change: add 3, delete 1 and replace 2 are logged
            // as 6. A download, below, counts its additions alone.
            finishRun(kTileKinds[kMergeTile - 1].status,
                      counterOf(*info, "add") + counterOf(*info, "delete") + counterOf(*info, "replace"));
            break;
        default: finishRun(kTileKinds[kDownloadTile - 1].status, counterOf(*info, "add")); break;
    }
}

void ContactsViewController::finishRun(const std::string& status, int changed) {
    ContactsViewProgressBar& bar = runTile();
    bar.setIsFinsh(true);
    bar.setCurrentValue(1);
    setWaiting(false);
    const std::string date = Common::sharedManager().getCurrentTime(kDateFormat);
    bar.setbackUpData(date);
    // A merge or download may have changed the phone's book.
    showDeviceCount();

    // Bytes to kilobytes in floating point: 1536 becomes 1.5 and is logged as "1.50KB".
    const double kilobytes = curSync_ ? curSync_->getflowCount() / 1024.0 : 0;
    // Read afresh: the log panel may have deleted entries since.
    ArrayRef log = Common::sharedManager().readContactLog();
    if (!log) log = Array::make();
    // Put in front, which keeps the log newest first.
    log->insert(0, Value(Dict::make({{"TIME", Common::sharedManager().getCurrentTime(kLogTimeFormat)},
                                     {"STATUS", status},
                                     {"DISCHARGE", format("%.2fKB", kilobytes)},
                                     {"OPERATE", format("已修改%d", changed)}})));
    Common::sharedManager().saveContactLog(log);
    // After the save, because the panel reads the stored log again.
    detail_->reloadDataArray();

    // The whole list is stored under the user's key, so the other two kinds of run keep their
    // dates.
    contactArr_->set(dateSlotOfRun(btnTag_), date);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value(contactArr_), datesKey());
    defaults.synchronize();
    // Posted, so the new count starts after the engine's callback has returned, and held weakly in
    // case the screen has gone by then.
    RunLoop::main().post([self = weakSelf()] {
        if (auto screen = self.lock()) screen->getContactCount();
    });
}

// The error code is not used. btnTag_ still names the failed run, so its tile and texts can be
// found after endRun.
void ContactsViewController::synContactFail(std::int32_t, const std::string& errorMsg) {
    if (curSync_) curSync_->cancel();
    endRun();
    ContactsViewProgressBar& bar = runTile();
    bar.setCurrentValue(0);
    setProgreesButtonEnabelYES();
    const TileKind& kind = kTileKinds[tileOfRun(btnTag_) - 1];
    // For a failed upload, an empty text gives "提示" with "备份失败", while "timeout" gives "提示:备份失败"
    // with "timeout".
    if (errorMsg.empty()) {
        alert(kPromptTitle, kind.failedMessage);
    } else {
        alert(kind.failedTitle, errorMsg);
    }
    // eventBeganTo sets this flag to true when a run starts; a refusal or a failure takes it back,
    // and a success leaves it true.
    bar.setIsNetError(false);
}

}  // namespace velora::app

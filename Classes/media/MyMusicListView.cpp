/*
 * Runs the music screen: a cloud list and a local list in one table, playback started from their
 * rows, and row actions for download, upload, delete and share. app_->isNatureMusic() says which
 * list is shown, and lists_ holds the rows of both. Cloud pages go out through requestPage and
 * come back in setContentValue, with window touches off in between. Row buttons carry row +
 * kTagBase as their tag, and isShowBtn_, showBtn_ and selectCellrow_ track the expanded row.
 * Players live in MusicPlayerSlots, so they can outlast the screen.
 */
#include "Classes/media/MyMusicListView.h"

#include "Classes/media/DetailListSupport.h"
#include "Classes/media/DetailListTransfers.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/session/Common.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/uikit/NavButtonFactory.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"
#include "Classes/uikit/FirstWindow.h"

namespace velora::app {

namespace {

constexpr CGSize kOverlaySize{200, 100};

std::string shownText(const std::optional<std::string>& value) { return value.value_or(std::string()); }

}  // namespace

MyMusicListView::MyMusicListView() : UIViewController(std::string(kNibName)) {}

std::shared_ptr<MyMusicListView> MyMusicListView::initPlayUrl(const std::string& path) {
    auto screen = std::make_shared<MyMusicListView>();
    MusicPlayerSlots::setPlayIndex(-1);
    // Asking for the view loads it, which runs viewDidLoad and sets up app_ and lists_ before
    // playback starts.
    screen->view();
    screen->playLocalMusicForDown(path);
    return screen;
}

MyMusicListView::~MyMusicListView() {
    // The local player sits in a process-wide slot and may outlive this screen, so it must let go
    // of its delegate.
    if (const auto& player = MusicPlayerSlots::localPlayer()) player->setDelegate({});
    DetailListSupport::releaseRequests(contentReqst_.get(), kListReplyType, catalogReq_.get(), kDeleteRequestType);
    // The observers capture a raw this, so they have to go before the object does.
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::weak_ptr<MyMusicListView> MyMusicListView::weakSelf() {
    return std::static_pointer_cast<MyMusicListView>(shared_from_this());
}

void MyMusicListView::after(double delay, std::function<void(MyMusicListView&)> action) {
    DetailListSupport::after(weakSelf(), delay, std::move(action));
}

void MyMusicListView::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("toolbar", toolbar_);
    connections.outlet("table", table_);
    connections.outlet("musicListTab", musicListTab_);
    connections.outlet("noResultImage", noResultImage_);
    connections.outlet("noNetImage", noNetImage_);
    connections.outlet("showMUsicList", showMUsicList_);
    connections.outlet("musicName", musicName_);
    connections.outlet("musicMaker", musicMaker_);
    connections.outlet("timeLabel", timeLabel_);
    connections.outlet("loadLabel", loadLabel_);
    connections.outlet("stopOrPlayBtn", stopOrPlayBtn_);
    connections.outlet("beforeMusicBtn", beforeMusicBtn_);
    connections.outlet("nextMusicBtn", nextMusicBtn_);
    connections.outlet("musicImae", musicImae_);
    connections.outlet("playImag", playImag_);
    connections.outlet("musicBackImag", musicBackImag_);
    connections.outlet("voliceIcon", voliceIcon_);
    connections.outlet("volumeSlider", volumeSlider_);
    std::weak_ptr<MyMusicListView> self = weakSelf();
    // Wraps a method without arguments as a control action. The lock is taken per event, so an
    // event that comes after the screen is gone does nothing.
    auto act = [self](void (MyMusicListView::*operation)()) {
        return [self, operation](UIControl&) {
            if (auto screen = self.lock()) ((*screen).*operation)();
        };
    };
    connections.action("playOrPuseMusic:", act(&MyMusicListView::playOrPuseMusic));
    connections.action("beforeMusic:", act(&MyMusicListView::beforeMusic));
    connections.action("nextMusic:", act(&MyMusicListView::nextMusic));
    connections.action("showMusicList:", act(&MyMusicListView::showMusicList));
    connections.action("upDownBtnPressed:", act(&MyMusicListView::upDownBtnPressed));
}

void MyMusicListView::viewDidLoad() {
    UIViewController::viewDidLoad();
    app_ = &AppContextManagement::shareAppContextManagement();
    // False selects the cloud list, which matches the segment lit first in showLocaAndNetBtn.
    app_->setIsNatureMusic(false);
    std::weak_ptr<MyMusicListView> self = weakSelf();
    catalogReq_ = std::make_shared<CatalogRequest>();
    catalogReq_->setDelegate(self);
    contentReqst_ = std::make_shared<ContentRequest>();
    contentReqst_->setDelegate(self);
    lists_ = MusicListRows(format("%@%@", Paths::homeDirectory(), kMusicFolder));
    if (musicListTab_) musicListTab_->setBackgroundView(std::make_shared<UIImageView>(UIImage::imageNamed("doc_table_background.png")));
    DetailListSupport::addToolbarPicture(toolbar_.get());
    showLocaAndNetBtn();
    progressHUD_ = DetailListSupport::addLoadingHUD(*this);
    // Uses contentReqst_ and progressHUD_ right away, so both are set up above.
    getMusic();
    buildPlayer();
    if (table_) table_->setBackgroundView(std::make_shared<UIImageView>(UIImage::imageNamed("doc_table_background.png")));
    // The play list belongs to the app context and may already hold entries, so it is created only
    // when absent.
    if (!app_->playLocalMusic()) app_->setPlayLocalMusic(Array::make());
    observeTransfers();
    // readLocal gives an empty list while the folder is absent; creating it here gives downloads
    // their place.
    if (!FileManager::defaultManager().contentsOfDirectory(lists_.folder())) {
        FileManager::defaultManager().createDirectory(lists_.folder(), true);
    }
    if (noResultImage_) {
        DetailListSupport::addFastUploadButton(*noResultImage_, self, [self] {
            if (auto screen = self.lock()) screen->fastUpload();
        });
    }
    showPlayBtnStatue();
    const bool playerExists = MusicPlayerSlots::streamPlayer() || MusicPlayerSlots::localPlayer();
    if (playerExists) showCurrentPlay(false);
    setUpVolumeView();
    // A player may be left from an earlier visit, so the source flag follows the slots instead of
    // starting at false; markPlayingRow compares it with the shown list.
    MusicPlayerSlots::setLocalMusicSource(MusicPlayerSlots::localPlayer() != nullptr);
}

void MyMusicListView::showLocaAndNetBtn() {
    auto divider = UIImage::imageNamed("view-control-divider");
    const CGFloat height = divider ? divider->size().height : 30;
    segmentedCtrlView_ = CustomSegmentedControl::initWithSegmentCount(2, CGSize{NavButtonFactory::kSegmentWidth, height},
                                                                      divider, 0, weakSelf());
    if (!segmentedCtrlView_->buttons().empty()) segmentedCtrlView_->dimAllButtonsExcept(*segmentedCtrlView_->buttons()[0]);
    if (!toolbar_) return;
    auto space = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FixedSpace, std::weak_ptr<void>(), nullptr);
    space->setWidth(DetailListSupport::kSegmentLead);
    std::vector<UIBarButtonItemRef> items{space, std::make_shared<UIBarButtonItem>(segmentedCtrlView_)};
    // setItems replaces the whole row, so the items already there are carried over behind the
    // space and the segments.
    for (const auto& item : toolbar_->items()) items.push_back(item);
    toolbar_->setItems(std::move(items));
}

std::shared_ptr<UIButton> MyMusicListView::buttonFor(CustomSegmentedControl&, unsigned index) {
    const int kind = index == 0 ? NavButtonFactory::kLeftEnd
                                : (index == 1 ? NavButtonFactory::kRightEnd : NavButtonFactory::kMiddle);
    return NavButtonFactory::buttonWithText(index == 0 ? kCloudTitle : kLocalTitle, nullptr, kind);
}

void MyMusicListView::observeTransfers() {
    auto& center = NotificationCenter::defaultCenter();
    auto hideOn = [&](const char* name) {
        // Whether a transfer finishes, pauses, fails or is deleted, the HUD raised by
        // downloadCloudFile or uploadFile comes down.
        center.addObserver(this, name, nullptr, [this](const Notification&) { hideHUD(); });
    };
    hideOn(Downloader::kDownloadTaskFinishedNotification);
    hideOn(Downloader::kDownloadPauseTaskNotification);
    hideOn(Downloader::kDownloadFailTaskNotification);
    hideOn(Downloader::kDownloadDeleteTaskNotification);
    hideOn(Uploader::kUploadTaskFinishedNotification);
    center.addObserver(this, Downloader::kDownloadSingleFinishedNotification, nullptr, [this](const Notification&) {
        // With the cloud list shown nothing needs to change here, as the folder is read anew when
        // the local list opens.
        if (!isLocalListShown()) return;
        getLocalMusic();
        if (noResultImage_ && lists_.local()->size() > 0) noResultImage_->setHidden(true);
        if (table_) table_->reloadData();
    });
    center.addObserver(this, "RootViewPopViewNotification", nullptr,
                       [this](const Notification&) { pushToProgressView(); });
    center.addObserver(this, UpDownloaderViewController::kUpDownloaderDidSelectDownNotification, nullptr,
                       [this](const Notification&) {
                           if (upDownloadPopover_) upDownloadPopover_->dismissPopoverAnimated(true);
                       });
}

void MyMusicListView::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The flag is true while the screen is visible; viewDidDisappear takes it back.
    app_->setRootPopNotification(true);
}

void MyMusicListView::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    playbackWatch_.stopTicks();
    if (upDownloadPopover_) upDownloadPopover_->dismissPopoverAnimated(false);
    app_->setRootPopNotification(false);
}

bool MyMusicListView::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// Before viewDidLoad app_ is null, and the cloud list is taken as shown.
bool MyMusicListView::isLocalListShown() const { return app_ && app_->isNatureMusic(); }

// ----- lists -----

bool MyMusicListView::canReachCloud(bool alertWithoutNetwork) const {
    return DetailListSupport::canReachCloud(alertWithoutNetwork);
}

void MyMusicListView::getMusic() {
    showHUD();
    // When the cloud cannot be reached no request goes out, so no reply will take down the HUD: it
    // is hidden here, and the no-network picture takes the place of the empty-list one.
    if (!canReachCloud(false)) {
        hideHUD();
        if (noNetImage_) noNetImage_->setHidden(false);
        if (noResultImage_) noResultImage_->setHidden(true);
        return;
    }
    if (noNetImage_) noNetImage_->setHidden(true);
    requestPage("1", std::to_string(kPageSize));
}

void MyMusicListView::loadMore() {
    if (!canReachCloud(true)) return;
    showHUD();
    // Taken after the network check, because nextPage moves startPage_ on and a page passed over
    // that way would be left out.
    const auto [first, last] = lists_.nextPage();
    requestPage(first, last);
}

void MyMusicListView::requestPage(const std::string& start, const std::string& end) {
    // Touches are off until the request ends, so the user cannot change lists under it. Both
    // setContentValue and contentRequestEndedWithoutValue turn them on again; a new way for a
    // request to end must do so too.
    FirstWindow::takeTouches(false);
    DetailListSupport::requestCloudPage(*contentReqst_, "2", start, end);
}

void MyMusicListView::setContentValue(const ArrayRef& contents, int status) {
    // Done before the status is looked at, so a failed request also gives touches back and takes
    // down the HUD.
    FirstWindow::takeTouches(true);
    hideHUD();
    if (noResultImage_) noResultImage_->setHidden(true);
    // Any status but 0 is a failure, which leaves the rows held so far untouched.
    if (status != 0) {
        DetailListSupport::alertListFailed();
        return;
    }
    lists_.takePage(contents);
    reloadTable();
    if (lists_.cloud()->size() == 0 && noResultImage_) {
        noResultImage_->setImage(UIImage::imageNamed("fileDefault.png"));
        noResultImage_->setHidden(false);
    }
    // A longer list can give the playing row a neighbour, so the button rule is applied again with
    // the new count. A local player rules this out, as the count passed here is that of the cloud
    // list.
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (streamer && streamer->isPlaying() && !MusicPlayerSlots::localPlayer()) {
        applyButtonRule(lists_.cloudCount(), MusicPlayerSlots::playIndex());
    }
}

void MyMusicListView::contentRequestEndedWithoutValue(int) {
    FirstWindow::takeTouches(true);
    hideHUD();
}

ArrayRef MyMusicListView::getLocalMusic() { return lists_.readLocal(); }

void MyMusicListView::reloadTable() {
    // The local folder is read once per reload, so the row count and the
    // cells always see the same files.
    if (isLocalListShown()) getLocalMusic();
    if (table_) table_->reloadData();
}

void MyMusicListView::showLocalList() {
    if (noResultImage_) noResultImage_->setHidden(true);
    if (noNetImage_) noNetImage_->setHidden(true);
    // Set before reloadTable, which asks isLocalListShown whether to read the folder.
    app_->setIsNatureMusic(true);
    reloadTable();
    if (lists_.local()->size() == 0 && noResultImage_) {
        noResultImage_->setImage(UIImage::imageNamed("fileDefaultLoc.png"));
        noResultImage_->setHidden(false);
    }
}

void MyMusicListView::touchDownAtSegmentIndex(unsigned index) {
    // The expanded row belongs to the list being left, so the new one starts collapsed.
    isShowBtn_ = false;
    if (index == 1) {
        showLocalList();
        return;
    }
    // Paging starts over and the old rows go, so the first page fills an empty list. The reload at
    // the end clears the table while the reply is on its way.
    lists_.restartPages();
    app_->setIsNatureMusic(false);
    lists_.clearCloud();
    getMusic();
    if (showMUsicList_) showMUsicList_->setHidden(true);
    if (table_) table_->reloadData();
}

void MyMusicListView::fastUpload() {
    isShowBtn_ = false;
    showLocalList();
    if (segmentedCtrlView_) segmentedCtrlView_->fastUploadBtn();
}

// ----- rows -----

int MyMusicListView::tableViewNumberOfRowsInSection(UITableView&, int) {
    return lists_.rowCount(isLocalListShown());
}

std::optional<CGFloat> MyMusicListView::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // selectCellrow_ holds a button tag, not a row, so kTagBase comes off before comparing.
    return isShowBtn_ && indexPath.row() == selectCellrow_ - kTagBase ? kExpandedRowHeight : kRowHeight;
}

std::shared_ptr<UITableViewCell> MyMusicListView::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                 const NSIndexPath& indexPath) {
    auto cell = MyMusicList::dequeueOrLoad(tableView, kCellIdentifier);
    configureCell(*cell, indexPath.row());
    return cell;
}

void MyMusicListView::configureCell(MyMusicList& cell, int row) {
    // Cells are reused, so marks, buttons, pictures and wiring left from another row are set anew
    // here. isHidMore(false) shows the transfer button again, so showBtnForDown has to follow it
    // to hide that button on collapsed rows.
    cell.hidePlayIcon();
    cell.isHidMore(false);
    const bool expanded = isShowBtn_ && row == selectCellrow_ - kTagBase;
    cell.showBtnForDown(expanded);
    if (expanded) cell.isShowlocalMusic(true);
    std::weak_ptr<MyMusicListView> self = weakSelf();
    auto wire = [&](const std::shared_ptr<UIButton>& button, void (MyMusicListView::*operation)(UIControl&)) {
        // The tag is row + kTagBase, and the handlers take kTagBase off to find the row again.
        DetailListSupport::wireRowButton(*button, row + kTagBase, self, operation);
    };
    cell.deleBtn->setImage(UIImage::imageNamed(expanded ? "hidMusicList" : "showAction"));
    cell.deleBtn->setTransform(CGAffineTransform());
    cell.deleBtn->setEnabled(true);
    wire(cell.deleBtn, &MyMusicListView::showAcitonSheet);
    wire(cell.upDownBtn, &MyMusicListView::downLoad);
    wire(cell.toolDeleBtn, &MyMusicListView::deleMusic);
    // Enabled for the moment; markPlayingRow turns it off again for the playing row, so it must
    // run after this line.
    cell.toolDeleBtn->setEnabled(true);
    cell.setSelectedBackgroundView(std::make_shared<UIImageView>(UIImage::imageNamed("cellSelected")));
    if (isLocalListShown()) {
        const auto item = lists_.localItem(row);
        if (!item) return;
        cell.showActionBtn->setImage(UIImage::imageNamed("addMusicList"));
        wire(cell.showActionBtn, &MyMusicListView::addPalyMusicList);
        if (showMUsicList_) showMUsicList_->setHidden(false);
        cell.musicName->setText(item->localMusicName());
        cell.musicSize->setText(UpDownloaderCommon::sizePresent(item->musicSizeBytes()));
        cell.upDownBtn->setImage(UIImage::imageNamed("showAction_updata.png"));
        markPlayingRow(cell, row, item->localMusicName());
        return;
    }
    if (row >= lists_.cloudCount()) {
        configureMoreCell(cell);
        return;
    }
    const auto item = lists_.cloudItem(row);
    cell.showActionBtn->setImage(UIImage::imageNamed("shareBtnBg"));
    wire(cell.showActionBtn, &MyMusicListView::shareOutside);
    if (showMUsicList_) showMUsicList_->setHidden(true);
    cell.upDownBtn->setImage(UIImage::imageNamed("downLoadLoca.png"));
    cell.musicName->setText(shownText(item->contentName()));
    cell.musicSize->setText(UpDownloaderCommon::sizePresent(Value(shownText(item->contentSize())).longLongValue()));
    markPlayingRow(cell, row, shownText(item->contentID()));
}

void MyMusicListView::configureMoreCell(MyMusicList& cell) {
    cell.musicName->setTextAlignment(UITextAlignment::Left);
    // The more row stays after a short page, and then its text changes to kAllShownText.
    cell.musicName->setText(lists_.offersMore() ? kMoreText : kAllShownText);
    cell.isHidMore(true);
}

// The playing item's row shows the play mark and keeps its delete button off.
void MyMusicListView::markPlayingRow(MyMusicList& cell, int row, const std::string& itemKey) {
    const bool localSource = MusicPlayerSlots::isLocalMusicSource();
    // A row number means something only within its own list, so the source must match the shown
    // list. While isMusicListPlay is set, no row here is marked.
    if (localSource != isLocalListShown() || app_->isMusicListPlay()) return;
    // Row and key must both match, because after a delete or a reload the same row can hold
    // another item. The key is the file name for local music and the content ID for cloud music.
    if (row != MusicPlayerSlots::playIndex() || shownText(app_->playMusicNmae()) != itemKey) return;
    const bool playing = localSource ? MusicPlayerSlots::localPlayer() != nullptr : MusicPlayerSlots::streamPlayer() != nullptr;
    if (!playing) return;
    cell.toolDeleBtn->setEnabled(false);
    cell.showPlayIcon();
}

void MyMusicListView::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const int row = indexPath.row();
    // markPlayingRow gives no mark while this flag is set, so a tap in this table clears it.
    app_->setIsMusicListPlay(false);
    app_->setSaveMusicName(std::string());
    if (auto cell = std::dynamic_pointer_cast<MyMusicList>(tableView.cellForRowAtIndexPath(indexPath))) {
        cell->toolDeleBtn->setEnabled(false);
    }
    // rowCount adds one row beyond the cloud items, and its index equals cloudCount(): with 20
    // items the more row is row 20.
    if (!isLocalListShown() && row == lists_.cloudCount()) {
        if (lists_.offersMore()) {
            if (nextMusicBtn_) nextMusicBtn_->setEnabled(true);
            if (auto cell = std::dynamic_pointer_cast<MyMusicList>(tableView.cellForRowAtIndexPath(indexPath))) {
                cell->musicName->setText(kRefreshingText);
            }
            loadMore();
        }
        tableView.deselectRowAtIndexPath(indexPath, false);
        return;
    }
    if (playList_) playList_->setMusicList_delegate({});
    auto markCell = [&](int markedRow, bool shown) {
        // A row scrolled out of view has no cell to change; configureCell works out its mark when
        // it comes back.
        auto cell = std::dynamic_pointer_cast<MyMusicList>(tableView.cellForRowAtIndexPath(NSIndexPath(markedRow, 0)));
        if (!cell) return;
        if (shown) {
            cell->showPlayIcon();
        } else {
            cell->hidePlayIcon();
        }
    };
    // The row played before loses its mark before the new one gains it. musicPlayerIndex is not
    // updated until the end of this method, so it still names the old row here.
    markCell(Common::sharedManager().musicPlayerIndex(), false);
    markCell(row, false);
    if (MusicPlayerSlots::streamPlayer() || MusicPlayerSlots::localPlayer()) destroyStreamer();
    markCell(row, true);
    if (isLocalListShown()) {
        playLocalMusic(row);
        Common::sharedManager().setMusicPlayerIndex(row);
        return;
    }
    MusicPlayerSlots::setLocalMusicSource(false);
    app_->setIsNetWorkMusicPlay(true);
    // Taps on the table are held off for kPlayLockSeconds, so quick taps do not start one stream
    // after another; setTableTouch lifts the lock.
    tableView.setUserInteractionEnabled(false);
    after(kPlayLockSeconds, [](MyMusicListView& screen) { screen.setTableTouch(); });
    createStreamer(row);
    Common::sharedManager().setMusicPlayerIndex(row);
}

// ----- expansion -----

void MyMusicListView::showAcitonSheet(UIControl& sender) {
    // The table takes no touches while the button turns and the rows reload; setTableTouch lifts
    // the lock after kExpandLockSeconds.
    if (table_) table_->setUserInteractionEnabled(false);
    after(kExpandLockSeconds, [](MyMusicListView& screen) { screen.setTableTouch(); });
    const int tag = sender.tag();
    selectCellrow_ = tag;
    after(kExpandReloadSeconds, [tag](MyMusicListView& screen) { screen.reloadTableView(tag); });
    std::shared_ptr<UIView> other;
    // With another row open, its button is handed over to turn along with this one. If that row is
    // off screen it has no cell, and other stays null.
    if (showBtn_ != tag && isShowBtn_ && table_) {
        if (auto cell = std::dynamic_pointer_cast<MyMusicList>(table_->cellForRowAtIndexPath(NSIndexPath(showBtn_ - kTagBase, 0)))) {
            other = cell->deleBtn;
        }
    }
    DetailListSupport::turnExpandButtons(sender, other);
}

void MyMusicListView::reloadTableView(int tag) {
    if (!table_) return;
    const int previous = showBtn_ - kTagBase;
    const bool otherWasOpen = showBtn_ != tag && isShowBtn_;
    // A tap on the open row closes it, and a tap elsewhere opens that row. With row 2 open, a tap
    // on row 5 keeps the flag true, reloads rows 2 and 5 and stores row 5's tag; a second tap on
    // row 5 makes the flag false. It is set before the reloads, because the row height and
    // configureCell read it.
    isShowBtn_ = !(showBtn_ == tag && isShowBtn_);
    // This runs after a delay and the list may have become shorter, so the old row is checked
    // against the present count.
    if (otherWasOpen && previous >= 0 && previous < tableViewNumberOfRowsInSection(*table_, 0)) {
        table_->reloadRowsAtIndexPaths({NSIndexPath(previous, 0)}, UITableViewRowAnimation::None);
    }
    const int row = tag - kTagBase;
    if (row >= 0 && row < tableViewNumberOfRowsInSection(*table_, 0)) {
        table_->reloadRowsAtIndexPaths({NSIndexPath(row, 0)}, UITableViewRowAnimation::None);
    }
    table_->scrollToNearestSelectedRowAtScrollPosition(UITableViewScrollPosition::None, true);
    table_->scrollToNearestSelectedRowAtScrollPosition(UITableViewScrollPosition::None, true);
    showBtn_ = tag;
}

void MyMusicListView::setTableTouch() {
    // Serves as the end of both the play lock and the expand lock, and frees the previous and next
    // buttons as well.
    if (table_) table_->setUserInteractionEnabled(true);
    if (beforeMusicBtn_) beforeMusicBtn_->setUserInteractionEnabled(true);
    if (nextMusicBtn_) nextMusicBtn_->setUserInteractionEnabled(true);
}

// ----- actions -----

void MyMusicListView::shareOutside(UIControl& sender) {
    const auto item = lists_.cloudItem(sender.tag() - kTagBase);
    if (!item || isLocalListShown()) return;
    DetailListSupport::shareLink(*item, *this, weakSelf());
}

void MyMusicListView::addPalyMusicList(UIControl& sender) {
    const auto item = lists_.localItem(sender.tag() - kTagBase);
    if (!item) return;
    const ArrayRef list = app_->playLocalMusic();
    // Entries are told apart by file name, so a second tap on the same file adds nothing and says
    // so.
    if (list && PlayListMusicModel::isEixtMode(*list, item->localMusicName())) {
        showOverlay(kAlreadyListedText);
    } else {
        if (list) list->push(Value(item));
        showOverlay(kAddedText);
    }
    after(kOverlaySeconds, [](MyMusicListView& screen) { screen.handleTimer(); });
    reloadTable();
}

void MyMusicListView::showOverlay(const std::string& message) {
    // One overlay at a time: an older one would otherwise stay under the new one, and handleTimer
    // takes away a single view, found by its tag.
    if (auto old = view()->viewWithTag(kOverlayTag)) old->removeFromSuperview();
    auto overlay = std::make_shared<UIView>(CGRect{{0, 0}, kOverlaySize});
    overlay->setBackgroundColor(UIColor::blackColor());
    overlay->setAlpha(0.5);
    overlay->setTag(kOverlayTag);
    overlay->layer().setCornerRadius(5);
    overlay->setCenter(view()->center());
    auto label = std::make_shared<UILabel>(CGRect{{0, 0}, kOverlaySize});
    label->setNumberOfLines(0);
    label->setTextAlignment(UITextAlignment::Center);
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(message);
    overlay->addSubview(label);
    view()->addSubview(overlay);
}

void MyMusicListView::handleTimer() {
    if (auto overlay = view()->viewWithTag(kOverlayTag)) overlay->removeFromSuperview();
}

void MyMusicListView::downLoad(UIControl& sender) {
    const int row = sender.tag() - kTagBase;
    // The same button uploads in the local list and downloads in the cloud list.
    if (isLocalListShown()) {
        uploadFile(row);
        return;
    }
    if (!canReachCloud(true)) return;
    const auto item = lists_.cloudItem(row);
    if (!item) return;
    const auto target = DetailListTransfers::downloadTarget(*item, lists_.folder());
    // An existing file is not replaced without asking. The answer arrives in
    // alertViewClickedButtonAtIndex, which finds the item again by the ID stored here.
    if (target && FileManager::defaultManager().fileExists(*target)) {
        pendingDownloadID_ = shownText(item->contentID());
        showMessageBox(kOverwriteText, kOverwriteAlertTag);
        return;
    }
    downloadCloudFile(row);
}

void MyMusicListView::downloadCloudFile(int row) {
    // Checked again, since this is also reached from the overwrite question, some time after
    // downLoad looked.
    if (!canReachCloud(true)) return;
    const auto item = lists_.cloudItem(row);
    if (!item) return;
    const auto target = DetailListTransfers::downloadTarget(*item, lists_.folder());
    if (!target) return;
    showHUD();
    DetailListTransfers::download(*item, *target, kMusicDownloadType);
}

std::optional<std::string> MyMusicListView::writeToLocal(const Bytes& data, int row,
                                                         const std::string& uploadMusicName) {
    return DetailListTransfers::writeUploadCopy(data, uploadMusicName, row, "mp3");
}

void MyMusicListView::uploadFile(int row) {
    if (!UpDownloaderCommon::allowUploadBackup()) return;
    const auto item = lists_.localItem(row);
    if (!item) return;
    showHUD();
    std::string path = item->localMusicUrl();
    // The copy from writeToLocal is uploaded if it was written and is not empty; otherwise path
    // stays that of the original file.
    if (const auto data = FileManager::defaultManager().contentsAtPath(path)) {
        const auto copy = writeToLocal(*data, row, item->localMusicName());
        if (copy && FileManager::defaultManager().fileSize(*copy).value_or(0) > 0) path = *copy;
    }
    DetailListTransfers::upload(path, item->localMusicName(), shownText(app_->musicCatalogID()), "mp3",
                                TransferTypeMusic);
}

void MyMusicListView::deleMusic(UIControl& sender) {
    const int row = sender.tag() - kTagBase;
    // Notes the list along with the item, so that an answer given after a switch to the other list
    // deletes nothing.
    pendingDeleteIsLocal_ = isLocalListShown();
    if (pendingDeleteIsLocal_) {
        const auto item = lists_.localItem(row);
        if (!item) return;
        pendingDeleteItem_ = item->localMusicName();
    } else {
        const auto item = lists_.cloudItem(row);
        if (!item) return;
        pendingDeleteItem_ = shownText(item->contentID());
    }
    showMessageBox(kDeleteText, kDeleteAlertTag);
}

void MyMusicListView::showMessageBox(const std::string& message, int tag) {
    DetailListSupport::askQuestion(message, tag, weakSelf());
}

void MyMusicListView::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // Button 1 is the consent; another one closes the question without a change to the files.
    if (buttonIndex != 1) {
        hideHUD();
        return;
    }
    // The question names an item; the rows may have moved since it was asked.
    if (alertView.tag() == kOverwriteAlertTag) {
        const int row = lists_.cloudRowWithID(pendingDownloadID_);
        if (row >= 0 && !isLocalListShown()) downloadCloudFile(row);
        return;
    }
    if (pendingDeleteIsLocal_ != isLocalListShown()) return;
    if (pendingDeleteIsLocal_) {
        // Read again first, so the row found is that of a file now in the folder, and a file that
        // is gone gives -1.
        getLocalMusic();
        const int row = lists_.localRowNamed(pendingDeleteItem_);
        if (row >= 0) deleteSelfFile(row);
        return;
    }
    const int row = lists_.cloudRowWithID(pendingDeleteItem_);
    if (row >= 0) deleteCloudFile(row);
}

void MyMusicListView::deleteCloudFile(int row) {
    if (!canReachCloud(true)) return;
    const auto item = lists_.cloudItem(row);
    if (!item) return;
    const std::string contentID = shownText(item->contentID());
    if (!UpDownloaderCommon::checkDeleteFile({contentID})) return;
    // setCatalogValue reads just a result from the reply, so the ID it has to remove is kept here.
    deletingContentID_ = contentID;
    DetailListSupport::requestCloudDelete(*catalogReq_, contentID);
    if (table_) table_->reloadData();
}

void MyMusicListView::setCatalogValue(const ArrayRef& values, int type) {
    // Success is a delete reply with exactly one value, and that value 0. The row goes at once;
    // restartPages then clears hasMore_, so the first page asked by getMusic replaces the list
    // instead of being added to it.
    if (type == kDeleteReplyType && values && values->size() == 1 && values->get(0).intValue() == 0) {
        lists_.removeCloud(deletingContentID_);
        lists_.restartPages();
        getMusic();
        reloadTable();
    }
    isShowBtn_ = false;
    hideHUD();
}

void MyMusicListView::deleteSelfFile(int row) {
    const auto item = lists_.localItem(row);
    if (!item) return;
    // Built the same way as in readLocal, so it equals the localMusicUrl of the entries compared
    // below.
    const std::string path = lists_.folder() + "/" + item->localMusicName();
    const auto& player = MusicPlayerSlots::localPlayer();
    // If this file is the one playing, the player is stopped before the file is removed.
    if (item->localMusicName() == shownText(app_->saveMusicName()) && player && player->isPlaying()) {
        player->stop();
        showCurrentPlay(true);
    }
    if (const ArrayRef list = app_->playLocalMusic()) {
        // Runs from the end, so removing an entry does not shift those still to be checked: with
        // entries 0 to 2, removing 1 leaves 0 in place.
        for (std::size_t i = list->size(); i-- > 0;) {
            const auto entry = PlayListMusicModel::entryAt(*list, i);
            if (entry && entry->localMusicUrl() == path) list->removeAt(i);
        }
    }
    if (FileManager::defaultManager().removeItem(path)) {
        isShowBtn_ = false;
        app_->setIsNatureMusic(true);
        // Reads the folder again, so the count tested below is the one after the delete.
        reloadTable();
    }
    // With one file or none there is no other track to step to, so both step buttons go off.
    if (lists_.local()->size() <= 1) {
        if (beforeMusicBtn_) beforeMusicBtn_->setEnabled(false);
        if (nextMusicBtn_) nextMusicBtn_->setEnabled(false);
    }
}

// ----- HUD, transfers, split view -----

void MyMusicListView::showHUD() {
    if (!progressHUD_) return;
    hudShown_ = true;
    progressHUD_->setHidden(false);
    progressHUD_->show(true);
}

void MyMusicListView::hideHUD() {
    hudShown_ = false;
    if (progressHUD_) progressHUD_->hide(false);
}


void MyMusicListView::upDownBtnPressed() { pushToProgressView(); }

void MyMusicListView::pushToProgressView() {
    hideHUD();
    // The popover is kept in a member, so that the selection notification and viewDidDisappear can
    // close it.
    upDownloadPopover_ = DetailListSupport::presentTransferList(*this, weakSelf());
}

void MyMusicListView::popoverControllerDidDismissPopover(UIPopoverController& popover) {
    popover.dismissPopoverAnimated(true);
}

void MyMusicListView::showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    if (!toolbar_ || !item) return;
    DetailListSupport::insertRootPopoverItem(toolbar_.get(), item);
    rootPopoverItem_ = item;
}

void MyMusicListView::invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    if (!toolbar_) return;
    DetailListSupport::removeRootPopoverItem(toolbar_.get(), item);
    rootPopoverItem_.reset();
}

}  // namespace velora::app

/*
 * Runs a document table that switches between two sources: a cloud list fetched page by page into
 * wordArray_, and the files of one folder listed into fileList_. isNatureFile_ is true for the
 * local list and decides how rows are counted, drawn, opened and acted on. Cloud requests go out
 * with the HUD up and touches blocked, and their replies end both. Row buttons carry the row plus
 * a base as their tag, and handlers subtract that base. Deletes and overwrites ask first and find
 * their item again after the answer.
 */
#include "Classes/media/DocViewController.h"

#include <algorithm>

#include "Classes/media/DetailListSupport.h"
#include "Classes/media/DetailListTransfers.h"
#include "Classes/media/DocDetailViewController.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/uikit/NavButtonFactory.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"
#include "Classes/uikit/FirstWindow.h"

namespace velora::app {

namespace {

std::string orEmpty(const std::optional<std::string>& value) { return value.value_or(std::string()); }

// The text after the last ".", lower-cased; empty without one.
std::string suffixOf(const std::string& name) {
    // "Report.PDF" gives "pdf" and "a.tar.gz" gives "gz"; a name ending in a dot gives an empty
    // suffix.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Text::lowercase(name.substr(dot + 1));
}

// Accepts ASCII letters and digits only, so a dot, a slash or a space disqualifies the suffix, and
// so does an empty one.
bool isPlainSuffix(const std::string& suffix) {
    return !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

DocViewController::DocViewController() : DocViewController(std::string(kNibName)) {}

DocViewController::DocViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)), wordArray_(Array::make()) {}

DocViewController::~DocViewController() {
    // The requests are still null if the view never loaded; they are handed over as plain pointers
    // together with the types to release.
    DetailListSupport::releaseRequests(contentReqst_.get(), listRequestType_, catalogReq_.get(), kDeleteRequestType);
    // The observers capture a plain this, so none may be left once the screen is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Needs a shared_ptr that already owns the screen, so it cannot be used in the constructor or the
// destructor.
std::weak_ptr<DocViewController> DocViewController::weakSelf() {
    return std::static_pointer_cast<DocViewController>(shared_from_this());
}

// The delayed action goes with a weak pointer, so waiting for it does not keep the screen alive.
void DocViewController::after(double delay, std::function<void(DocViewController&)> action) {
    DetailListSupport::after(weakSelf(), delay, std::move(action));
}

void DocViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("toolbar", toolbar_);
    connections.outlet("docTableView", docTableView_);
    connections.outlet("docImage", docImage_);
    connections.outlet("noNetImage", noNetImage_);
}

void DocViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (docTableView_) {
        docTableView_->setSeparatorColor(UIColor::grayColor());
        // The rows' white names need the dark table picture behind them.
        docTableView_->setBackgroundView(std::make_shared<UIImageView>(UIImage::imageNamed("doc_table_background.png")));
    }
    // viewDidAppear() and viewDidDisappear() use this pointer without a check, so it has to be set
    // while the view loads.
    app_ = &AppContextManagement::shareAppContextManagement();
    fileList_.clear();
    // This folder is the local list, the place where downloads land and the source of uploads, so
    // it must be set before startScreen() and any row action.
    fileUrl_ = Paths::homeDirectory() + kDocFolder;
    creatDocFile();
    startScreen();
}

void DocViewController::creatDocFile() {
    // Being able to list the folder serves as the test that it exists; an empty folder still gives
    // a list and is left alone.
    if (!FileManager::defaultManager().contentsOfDirectory(fileUrl_)) {
        FileManager::defaultManager().createDirectory(fileUrl_, true);
    }
}

// The order matters: the HUD has to exist before getCloudFile() or showHUD() does nothing, and
// contentReqst_ has to exist because requestCloudPage() dereferences it.
void DocViewController::startScreen() {
    std::weak_ptr<DocViewController> self = weakSelf();
    DetailListSupport::addToolbarPicture(toolbar_.get());
    auto divider = UIImage::imageNamed("view-control-divider");
    // Without the divider picture the control is still given a height, 30 points.
    const CGFloat height = divider ? divider->size().height : 30;
    segmentedCtrlView_ = CustomSegmentedControl::initWithSegmentCount(2, CGSize{NavButtonFactory::kSegmentWidth, height},
                                                                      divider, 0, self);
    if (!segmentedCtrlView_->buttons().empty()) segmentedCtrlView_->dimAllButtonsExcept(*segmentedCtrlView_->buttons()[0]);
    auto space = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FixedSpace, std::weak_ptr<void>(), nullptr);
    space->setWidth(DetailListSupport::kSegmentLead);
    setUpToolbarItems({space, std::make_shared<UIBarButtonItem>(segmentedCtrlView_)});

    progressHUD_ = DetailListSupport::addLoadingHUD(*this);

    Downloader::sharedDownloaderWithTarget(nullptr);
    catalogReq_ = std::make_shared<CatalogRequest>();
    catalogReq_->setDelegate(self);
    contentReqst_ = std::make_shared<ContentRequest>();
    contentReqst_->setDelegate(self);
    // The screen opens on the cloud list, which matches the first segment being the selected one.
    getCloudFile();

    if (docImage_) {
        // The handler holds the screen weakly because the screen itself holds the picture view
        // that the button is added to.
        DetailListSupport::addFastUploadButton(*docImage_, self, [self] {
            if (auto screen = self.lock()) screen->fastUpload();
        });
    }
}

// The new items go in front of those already on the toolbar: adding A and B to a bar with C gives
// A, B, C.
void DocViewController::setUpToolbarItems(const std::vector<UIBarButtonItemRef>& items) {
    if (!toolbar_) return;
    std::vector<UIBarButtonItemRef> all = items;
    for (const auto& item : toolbar_->items()) all.push_back(item);
    toolbar_->setItems(std::move(all));
}

std::shared_ptr<UIButton> DocViewController::buttonFor(CustomSegmentedControl&, unsigned index) {
    const auto titles = segmentTitles();
    // With two titles, index 0 takes the left end and index 1 the right end, since 1 + 1 equals
    // the count. A middle piece appears only from three titles on, and a lone title gets the left
    // end.
    const int kind = index == 0 ? NavButtonFactory::kLeftEnd
                                : (index + 1 == titles.size() ? NavButtonFactory::kRightEnd : NavButtonFactory::kMiddle);
    // An index beyond the titles gives a button with empty text instead of reading past the end.
    auto button = NavButtonFactory::buttonWithText(index < titles.size() ? titles[index] : std::string(), nullptr, kind);
    if (index == 0) button->setSelected(true);
    return button;
}

void DocViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    observeNotifications();
}

void DocViewController::observeNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    // The screen can appear many times; clearing first keeps a second registration from running
    // each action twice.
    center.removeObserver(this);
    auto on = [&](const char* name, std::function<void(DocViewController&)> action) {
        // The action is captured by value because it outlives this call. Plain this is enough
        // here, as viewDidDisappear() and the destructor both remove the observers.
        center.addObserver(this, name, nullptr, [this, action](const Notification&) { action(*this); });
    };
    // showHUD() in downloadCloudFile() and uploadFile() has no matching hide there; these
    // notifications take the HUD down.
    auto hide = [](DocViewController& screen) { screen.hideHUD(); };
    on(Downloader::kDownloadTaskFinishedNotification, hide);
    on(Uploader::kUploadTaskFinishedNotification, hide);
    on(Downloader::kDownloadDeleteTaskNotification, hide);
    on(Downloader::kDownloadPauseTaskNotification, hide);
    on("RootViewPopViewNotification", [](DocViewController& screen) { screen.pushToProgressView(); });
    on(UpDownloaderViewController::kUpDownloaderDidSelectNotification,
       [](DocViewController& screen) { screen.dismissPopover(); });
    on(UpDownloaderViewController::kUpDownloaderDidSelectDownNotification,
       [](DocViewController& screen) { screen.dismissPopover(); });
}

void DocViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The flag is true while this screen is in front; opening a document or leaving the screen
    // clears it again.
    app_->setRootPopNotification(true);
}

void DocViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    app_->setRootPopNotification(false);
    // The popover is closed along with the screen, and before the observers go, since its
    // selection notifications would no longer be heard.
    dismissPopover();
    NotificationCenter::defaultCenter().removeObserver(this);
}

void DocViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // The other methods test docTableView_ before using it, so they carry on without a table.
    docTableView_.reset();
}

bool DocViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// ----- lists -----

std::shared_ptr<ContentModel> DocViewController::cloudItem(int row) const {
    // The "more" row sits at index cloudCount(), so it yields null here like any other row outside
    // the list.
    if (row < 0 || row >= cloudCount()) return nullptr;
    return wordArray_->get(static_cast<std::size_t>(row)).objectAs<ContentModel>();
}

// Starts the cloud list from its first page. Without a connection it shows the no-network picture
// and sends nothing, so touches are not blocked in that case.
void DocViewController::getCloudFile() {
    if (docImage_) docImage_->setHidden(true);
    if (!DetailListSupport::canReachCloud(false)) {
        if (noNetImage_) {
            noNetImage_->setImage(UIImage::imageNamed("noNetDefault"));
            noNetImage_->setHidden(false);
        }
        return;
    }
    if (noNetImage_) noNetImage_->setHidden(true);
    showHUD();
    // Touches stay blocked until setContentValue() or contentRequestEndedWithoutValue() gives them
    // back, so any new way for the request to end must do the same.
    FirstWindow::takeTouches(false);
    isNatureFile_ = false;
    starPage_ = "1";
    // setContentValue() hands this flag to takePage(), so it has to be false when the reply to a
    // first page comes in.
    ishasMore_ = false;
    requestCloudPage("1", std::to_string(kPageSize));
    didRequestCloudPage();
}

// The bounds are passed as text and count from one: the first page runs from "1" to kPageSize.
void DocViewController::requestCloudPage(const std::string& start, const std::string& end) {
    DetailListSupport::requestCloudPage(*contentReqst_, "10", start, end);
}

// Runs after a tap on the last row has set ishasMore_, which is how the reply is told apart from
// that of a first page.
void DocViewController::loadMore() {
    if (!DetailListSupport::canReachCloud(true)) return;
    showHUD();
    FirstWindow::takeTouches(false);
    const auto [first, last] = DetailListSupport::nextPage(starPage_, kPageSize);
    requestCloudPage(first, last);
}

// Receives a page of the cloud list. The HUD and the touch block end before the status is looked
// at, so a failed request cannot leave the window locked.
void DocViewController::setContentValue(const ArrayRef& contents, int status) {
    // The rows are about to change, and an open strip is remembered by position, so it would
    // reappear under a different document.
    isShowBtn_ = false;
    hideHUD();
    FirstWindow::takeTouches(true);
    if (docImage_) docImage_->setHidden(true);
    // Any status but 0 counts as failure: the user is told and the rows already fetched remain.
    if (status != 0) {
        DetailListSupport::alertListFailed();
        return;
    }
    // The flag goes in as it stood for this request and comes out saying whether a further page
    // can be fetched, which decides if the "more" row is shown.
    ishasMore_ = DetailListSupport::takePage(*wordArray_, contents, ishasMore_, kPageSize);
    if (wordArray_->size() == 0 && docImage_) {
        docImage_->setImage(UIImage::imageNamed("fileDefault.png"));
        docImage_->setHidden(false);
    }
    if (docTableView_) docTableView_->reloadData();
}

// The list stays as it was; the screen only gives its touches back.
void DocViewController::contentRequestEndedWithoutValue(int) {
    hideHUD();
    FirstWindow::takeTouches(true);
}

// Lists the local folder from scratch and switches the table to it; despite its name it is the
// normal path for the second segment, and it runs again after a local delete.
void DocViewController::getLocalFail() {
    if (noNetImage_) noNetImage_->setHidden(true);
    isNatureFile_ = true;
    fileList_.clear();
    // Called with fileList_ already empty and before the scan; didListLocalFile() then runs once
    // for each kept name, which is the last entry of fileList_ at that moment.
    willListLocalFiles();
    // A folder that cannot be read gives no names and ends up like an empty one, with the default
    // picture shown.
    if (const auto names = FileManager::defaultManager().contentsOfDirectory(fileUrl_)) {
        for (const auto& name : *names) {
            // Names that mark temporary files are left out, so they can be neither opened,
            // uploaded nor deleted from the list.
            if (DetailListSupport::isTemporaryName(name)) continue;
            fileList_.push_back(name);
            didListLocalFile(name);
        }
    }
    if (docImage_) {
        docImage_->setHidden(true);
        if (fileList_.empty()) {
            docImage_->setImage(UIImage::imageNamed("fileDefaultLoc.png"));
            docImage_->setHidden(false);
        }
    }
    if (docTableView_) docTableView_->reloadData();
}

// The strip is closed first because its row number means nothing in the other list. Index 0 is the
// cloud; any other index is local.
void DocViewController::touchDownAtSegmentIndex(unsigned index) {
    isShowBtn_ = false;
    if (index == 0) {
        getCloudFile();
    } else {
        getLocalFail();
    }
}

// Shows the local list directly and then brings the segmented control in line with it.
void DocViewController::fastUpload() {
    getLocalFail();
    if (segmentedCtrlView_) segmentedCtrlView_->fastUploadBtn();
}

// ----- rows -----

int DocViewController::tableViewNumberOfRowsInSection(UITableView&, int) {
    if (isNatureFile_) return static_cast<int>(fileList_.size());
    // Twenty fetched items with more to come give 21 rows; row 20 is the one that fetches the next
    // page.
    return cloudCount() + (ishasMore_ ? 1 : 0);
}

std::optional<CGFloat> DocViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // selectCellrow_ holds a button tag, not a row: a tag of kTagBase + 3 makes row 3 the tall
    // one, provided a strip is open at all.
    return isShowBtn_ && indexPath.row() == selectCellrow_ - kTagBase ? DocTabelCell::kOpenRowHeight
                                                                       : DocTabelCell::kRowHeight;
}

std::shared_ptr<UITableViewCell> DocViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& indexPath) {
    // With nothing to reuse, or a cell of another type, the cast gives null and a new cell is
    // made.
    auto cell = std::dynamic_pointer_cast<DocTabelCell>(tableView.dequeueReusableCellWithIdentifier(DocTabelCell::kReuseIdentifier));
    if (!cell) cell = makeCell();
    configureCell(*cell, indexPath.row());
    return cell;
}

// Cells come back from other rows and from the other list, so pictures, visibility and title are
// reset before the branches below adapt them to a local file, the "more" row or a cloud item.
void DocViewController::configureCell(DocTabelCell& cell, int row) {
    std::weak_ptr<DocViewController> self = weakSelf();
    auto wire = [&](const std::shared_ptr<UIButton>& button, int tag, void (DocViewController::*operation)(UIControl&)) {
        DetailListSupport::wireRowButton(*button, tag, self, operation);
    };
    wire(cell.deleteBtn, row + kTagBase, &DocViewController::deleteFile);
    // This button has its own base, which downLoadFile() subtracts; using kTagBase here would make
    // it act on a wrong row whenever the two bases differ.
    wire(cell.downloadBtn, row + kDownloadTagBase, &DocViewController::downLoadFile);
    wire(cell.showActionBtn, row + kTagBase, &DocViewController::showAcitonSheet);
    // A local row and the "more" row stop at this wiring without an operation; a cloud item gets
    // shareOutside() further down.
    wire(cell.shareOutsideBtn, row + kTagBase, nullptr);

    const bool open = isShowBtn_ && row == selectCellrow_ - kTagBase;
    cell.isShowActionBtn(open);
    // Must follow isShowActionBtn(), which also sets the share button, and must be skipped for a
    // closed row, where it would make the button visible.
    if (open) cell.isLocationDoc(!isNatureFile_);
    cell.showActionBtn->setImage(UIImage::imageNamed(open ? "hidMusicList" : "showAction"));
    // Replaces whatever transform a reused cell still carries from turnExpandButtons(), since the
    // picture chosen above already shows the right state.
    cell.showActionBtn->setTransform(CGAffineTransform());
    cell.showActionBtn->setHidden(false);
    cell.image_->setHidden(false);
    cell.title_->setText("");

    if (isNatureFile_) {
        // A row that no longer exists keeps the blank title set above.
        if (row < 0 || row >= static_cast<int>(fileList_.size())) return;
        const std::string& name = fileList_[static_cast<std::size_t>(row)];
        cell.setLocationBtnPoint();
        cell.downloadBtn->setImage(UIImage::imageNamed("showAction_updata.png"));
        cell.title_->setText(name);
        cell.image_->setImage(selectIcon(suffixOf(name)));
        return;
    }
    // The "more" row shows text alone. What is hidden here comes back through the resets above
    // when the cell is reused.
    if (row >= cloudCount()) {
        cell.title_->setText(moreRowText());
        cell.deleteBtn->setHidden(true);
        cell.downloadBtn->setHidden(true);
        cell.showActionBtn->setHidden(true);
        cell.image_->setHidden(true);
        return;
    }
    const auto item = cloudItem(row);
    cell.setCloudActionBtnPoint();
    cell.downloadBtn->setImage(UIImage::imageNamed("downLoadLoca.png"));
    wire(cell.shareOutsideBtn, row + kTagBase, &DocViewController::shareOutside);
    cell.image_->setImage(Common::sharedManager().getLogoBySuffix(orEmpty(item->contentSuffix())));
    cell.title_->setText(orEmpty(item->contentName()));
}

UIImageRef DocViewController::selectIcon(const std::string& extension) {
    // Only a plain extension names a picture; anything else cannot reach
    // outside the icons.
    if (isPlainSuffix(extension)) {
        // "pdf" asks for a picture named "pdf"; if there is none, the default icon is used.
        if (auto icon = UIImage::imageNamed(extension)) return icon;
    }
    return UIImage::imageNamed(kDefaultIcon);
}

// Handles three kinds of tap: one on a cloud row while such taps are refused, one on the "more"
// row, and one that opens a document.
void DocViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const int row = indexPath.row();
    if (!isNatureFile_ && !mayTapCloudRows()) {
        tableView.deselectRowAtIndexPath(indexPath, true);
        return;
    }
    // Index cloudCount() is a row of the table only while ishasMore_ is set; setting it again
    // marks the coming reply as a further page.
    if (!isNatureFile_ && row == cloudCount()) {
        ishasMore_ = true;
        // The text is changed in the visible cell directly, because the table is not reloaded
        // until the reply arrives.
        if (auto cell = std::dynamic_pointer_cast<DocTabelCell>(tableView.cellForRowAtIndexPath(indexPath))) {
            cell->title_->setText(kFetchingText);
        }
        // The tap returns at once; the request goes out at the next pass.
        after(0, [](DocViewController& screen) { screen.loadMore(); });
        return;
    }
    pushToNextView(row);
    tableView.deselectRowAtIndexPath(indexPath, true);
    // viewDidAppear() sets the flag again when the user comes back.
    app_->setRootPopNotification(false);
}

// This and opensCloud() are asked before a document is shown; false stops pushToNextView() without
// a message. Here both let everything through.
bool DocViewController::opensLocal(int) { return true; }

bool DocViewController::opensCloud(const ContentModel&) { return true; }

// The viewer is filled completely before it is pushed, since it starts reading as soon as it has
// appeared. A vanished row pushes nothing.
void DocViewController::pushToNextView(int row) {
    auto viewer = std::make_shared<DocDetailViewController>();
    if (isNatureFile_) {
        if (row < 0 || row >= static_cast<int>(fileList_.size())) return;
        const std::string name = fileList_[static_cast<std::size_t>(row)];
        if (!opensLocal(row)) return;
        viewer->setIsLocalFile(true);
        viewer->setDocURL(fileUrl_ + "/" + name);
        viewer->setTitle(name);
    } else {
        const auto item = cloudItem(row);
        if (!item || !opensCloud(*item)) return;
        // The title is more than a label here: for a cloud document the viewer decides by it
        // whether the content is text.
        viewer->setTitle(orEmpty(item->contentName()));
        viewer->setDocURL(item->presentURL());
    }
    if (auto navigation = navigationController()) navigation->pushViewController(viewer, true);
}

// ----- the action strip -----

void DocViewController::showAcitonSheet(UIControl& sender) {
    // The table ignores touches while the strip opens or closes, so a second tap cannot change
    // selectCellrow_ before the first one is finished. setTableTouch() lifts this after
    // kStripLockSeconds.
    if (docTableView_) docTableView_->setUserInteractionEnabled(false);
    after(kStripLockSeconds, [](DocViewController& screen) { screen.setTableTouch(); });
    const int tag = sender.tag();
    // Changed at once, while showBtn_ and isShowBtn_ keep the old state until reloadTableView()
    // runs. The test below relies on that difference to find the strip that is still open.
    selectCellrow_ = tag;
    after(kStripReloadSeconds, [tag](DocViewController& screen) { screen.reloadTableView(tag); });
    std::shared_ptr<UIView> other;
    // When another row is open, its button is turned together with the tapped one. Without such a
    // row, or without a cell for it, other stays null.
    if (showBtn_ != tag && isShowBtn_ && docTableView_) {
        if (auto cell = std::dynamic_pointer_cast<DocTabelCell>(
                docTableView_->cellForRowAtIndexPath(NSIndexPath(showBtn_ - kTagBase, 0)))) {
            other = cell->showActionBtn;
        }
    }
    DetailListSupport::turnExpandButtons(sender, other);
}

// Finishes a tap on a row's toggle. Say row 2 is open and row 5 is tapped: row 2 is redrawn
// closed, because selectCellrow_ already points to row 5, isShowBtn_ stays true and row 5 is
// redrawn open. Tapping row 5 again makes showBtn_ equal to the tag, so isShowBtn_ turns false and
// the row closes.
void DocViewController::reloadTableView(int tag) {
    if (!docTableView_) return;
    const int rows = tableViewNumberOfRowsInSection(*docTableView_, 0);
    const int previous = showBtn_ - kTagBase;
    // The list may have become shorter between the tap and this delayed call, so both row numbers
    // are checked against the present count.
    if (showBtn_ != tag && isShowBtn_ && previous >= 0 && previous < rows) {
        docTableView_->reloadRowsAtIndexPaths({NSIndexPath(previous, 0)}, UITableViewRowAnimation::None);
    }
    // Has to be settled before the tapped row is reloaded, as both the row height and the cell
    // read it.
    isShowBtn_ = !(showBtn_ == tag && isShowBtn_);
    const int row = tag - kTagBase;
    if (row >= 0 && row < rows) {
        docTableView_->reloadRowsAtIndexPaths({NSIndexPath(row, 0)}, UITableViewRowAnimation::None);
    }
    docTableView_->scrollToNearestSelectedRowAtScrollPosition(UITableViewScrollPosition::None, true);
    // Set last, since the comparisons above need the tag of the previous strip.
    showBtn_ = tag;
}

void DocViewController::setTableTouch() {
    if (docTableView_) docTableView_->setUserInteractionEnabled(true);
}

// ----- actions -----

int DocViewController::cloudRowWithID(const std::string& contentID) const {
    return DetailListSupport::rowWithContentID(*wordArray_, contentID);
}

int DocViewController::localRowNamed(const std::string& name) const {
    const auto found = std::find(fileList_.begin(), fileList_.end(), name);
    // Gives -1 for a name that is gone, which the caller takes as nothing to delete.
    return found == fileList_.end() ? -1 : static_cast<int>(found - fileList_.begin());
}

// Notes which item is meant, by file name or content ID, and asks. Nothing is deleted until
// alertViewClickedButtonAtIndex() gets a yes.
void DocViewController::deleteFile(UIControl& sender) {
    const int row = sender.tag() - kTagBase;
    pendingDeleteIsLocal_ = isNatureFile_;
    if (isNatureFile_) {
        if (row < 0 || row >= static_cast<int>(fileList_.size())) return;
        pendingDeleteItem_ = fileList_[static_cast<std::size_t>(row)];
    } else {
        const auto item = cloudItem(row);
        if (!item) return;
        pendingDeleteItem_ = orEmpty(item->contentID());
    }
    showQuestion(kDeleteText, isNatureFile_ ? kLocalDeleteAlertTag : kCloudDeleteAlertTag);
}

// One button with two meanings: it uploads in the local list and downloads in the cloud list.
void DocViewController::downLoadFile(UIControl& sender) {
    const int row = sender.tag() - kDownloadTagBase;
    if (isNatureFile_) {
        uploadFile(row);
        return;
    }
    if (!DetailListSupport::canReachCloud(true)) return;
    const auto item = cloudItem(row);
    if (!item) return;
    const auto target = DetailListTransfers::downloadTarget(*item, fileUrl_);
    // An existing file at the target means the download would replace it, so the user decides
    // first. Without a target there is nothing to ask, and downloadCloudFile() then returns
    // without starting.
    if (target && FileManager::defaultManager().fileExists(*target)) {
        pendingDownloadID_ = orEmpty(item->contentID());
        showMessageBox();
        return;
    }
    downloadCloudFile(row);
}

void DocViewController::showMessageBox() { showQuestion(kOverwriteText, kOverwriteAlertTag); }

void DocViewController::showQuestion(const std::string& message, int tag) {
    DetailListSupport::askQuestion(message, tag, weakSelf());
}

void DocViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    const int tag = alertView.tag();
    // This range test needs kLocalDeleteAlertTag to lie between the other two; a new question
    // needs a tag inside the range to be answered here.
    if (tag < kCloudDeleteAlertTag || tag > kOverwriteAlertTag) return;
    // Button 1 is the yes; any other index leaves the item untouched.
    if (buttonIndex != 1) {
        hideHUD();
        return;
    }
    // The question names an item; the rows may have moved since it was asked.
    if (tag == kOverwriteAlertTag) {
        const int row = cloudRowWithID(pendingDownloadID_);
        // If the item has left the list, or the local list is now shown, the answer is dropped.
        if (row >= 0 && !isNatureFile_) downloadCloudFile(row);
        return;
    }
    // The user may have switched lists while the question was open; an answer about one list must
    // not act on the other.
    if (pendingDeleteIsLocal_ != isNatureFile_) return;
    const int row = pendingDeleteIsLocal_ ? localRowNamed(pendingDeleteItem_) : cloudRowWithID(pendingDeleteItem_);
    if (row < 0) return;
    if (pendingDeleteIsLocal_) {
        deleteSelfFile(row);
    } else {
        deleteCloudFile(row);
    }
}

// Only sends the request. The row stays until setCatalogValue() receives the reply.
void DocViewController::deleteCloudFile(int row) {
    if (!DetailListSupport::canReachCloud(true)) return;
    const auto item = cloudItem(row);
    if (!item) return;
    const std::string contentID = orEmpty(item->contentID());
    // The check can refuse the delete, and it comes before the HUD is shown so that a refusal
    // leaves nothing to take down.
    if (!UpDownloaderCommon::checkDeleteFile({contentID})) return;
    showHUD();
    // The reply is matched by this ID and not by the row, which may have moved by then.
    deletingContentID_ = contentID;
    DetailListSupport::requestCloudDelete(*catalogReq_, contentID);
}

void DocViewController::setCatalogValue(const ArrayRef& values, int type) {
    // Replies of other types are ignored and change neither the list nor the HUD.
    if (type != kDeleteReplyType) return;
    // A reply counts as success when its first value is 0; an empty or missing array counts as
    // failure and keeps the row.
    if (values && values->size() >= 1 && values->get(0).intValue() == 0) {
        const int row = cloudRowWithID(deletingContentID_);
        // The row is taken out right away, ahead of the fresh first page requested below.
        if (row >= 0) wordArray_->removeAt(static_cast<std::size_t>(row));
        starPage_ = "1";
        ishasMore_ = false;
        getCloudFile();
    }
    if (docTableView_) docTableView_->reloadData();
    hideHUD();
}

void DocViewController::deleteSelfFile(int row) {
    if (row < 0 || row >= static_cast<int>(fileList_.size())) return;
    const std::string name = fileList_[static_cast<std::size_t>(row)];
    // If the file cannot be removed, the list and the open strip stay as they are.
    if (!FileManager::defaultManager().removeItem(fileUrl_ + "/" + name)) return;
    // The rows below move up by one, so a strip left open would belong to the next file.
    isShowBtn_ = false;
    getLocalFail();
}

void DocViewController::downloadCloudFile(int row) {
    const auto item = cloudItem(row);
    if (!item) return;
    // Worked out again here because this method is also reached from the overwrite question, long
    // after the first check.
    const auto target = DetailListTransfers::downloadTarget(*item, fileUrl_);
    if (!target) return;
    showHUD();
    DetailListTransfers::download(*item, *target, TransferTypeDocument);
}

std::optional<std::string> DocViewController::writeToLocal(const Bytes& data, int row, const std::string& suffix,
                                                           const std::string& uploadFileName) {
    return DetailListTransfers::writeUploadCopy(data, uploadFileName, row, suffix);
}

// Sends a copy of the file where one can be made. For "notes.txt" the copy has a name with time
// and row in it, while the upload still carries the name "notes.txt".
void DocViewController::uploadFile(int row) {
    if (row < 0 || row >= static_cast<int>(fileList_.size())) return;
    // Asked before the HUD goes up, so a refusal needs no clean-up.
    if (!UpDownloaderCommon::allowUploadBackup()) return;
    showHUD();
    const std::string name = fileList_[static_cast<std::size_t>(row)];
    const std::string suffix = suffixOf(name);
    std::string path = fileUrl_ + "/" + name;
    if (const auto data = FileManager::defaultManager().contentsAtPath(path)) {
        // If reading or copying fails, path still points to the original file and that is uploaded
        // instead.
        if (const auto copy = writeToLocal(*data, row, suffix, name)) path = *copy;
    }
    DetailListTransfers::upload(path, name, orEmpty(uploadCatalogID()), suffix, TransferTypeDocument);
}

void DocViewController::shareOutside(UIControl& sender) {
    const auto item = cloudItem(sender.tag() - kTagBase);
    // Sharing needs a cloud item; the check on the list covers a press handled after a switch to
    // local files.
    if (!item || isNatureFile_) return;
    DetailListSupport::shareLink(*item, *this, weakSelf());
}

// ----- HUD, transfers, split view -----

void DocViewController::showHUD() {
    // Without a HUD the flag stays false, so hudShown_ never claims one that does not exist.
    if (!progressHUD_) return;
    hudShown_ = true;
    progressHUD_->setHidden(false);
    progressHUD_->show(true);
}

void DocViewController::hideHUD() {
    hudShown_ = false;
    if (progressHUD_) progressHUD_->hide(true);
}

void DocViewController::upDownBtnPressed() { pushToProgressView(); }

void DocViewController::pushToProgressView() {
    hideHUD();
    // The popover is kept in a member so that dismissPopover() can close it when an entry is
    // selected or the screen goes away.
    upDownloadPopover_ = DetailListSupport::presentTransferList(*this, weakSelf());
}

void DocViewController::dismissPopover() {
    if (upDownloadPopover_) upDownloadPopover_->dismissPopoverAnimated(true);
}

void DocViewController::popoverControllerDidDismissPopover(UIPopoverController& popover) {
    popover.dismissPopoverAnimated(true);
}

void DocViewController::showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    DetailListSupport::insertRootPopoverItem(toolbar_.get(), item);
}

void DocViewController::invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    DetailListSupport::removeRootPopoverItem(toolbar_.get(), item);
}

}  // namespace velora::app

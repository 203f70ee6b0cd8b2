/*
 * Shows instant-message records page by page in a table. viewDidLoad builds the views and the
 * pager; each appearance then attaches the bars and asks for the current page, and the page
 * buttons ask for its neighbours through turnTo. The pager answers through messageResponse, which
 * replaces the rows, recomputes the page count and lifts the loading overlay. The table callbacks
 * read the rows from valueArray_, so it has to be filled before the table reloads.
 */
#include "Classes/messages/TolvanRecordsViewController.h"

#include <algorithm>

#include "Classes/messages/RecordText.h"
#include "Classes/messages/RecordsViewCell.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"
#include "Classes/uikit/FirstWindow.h"

namespace velora::app {

namespace {

// Any state other than "0" counts as online.
bool recordsOwnerOnline() { return AppContextManagement::shareAppContextManagement().online() != "0"; }

}  // namespace

TolvanRecordsViewController::TolvanRecordsViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)) {}

TolvanRecordsViewController::~TolvanRecordsViewController() {
    // The bars hang on the navigation controller's view, not on this screen's, so they would
    // outlast the screen if it were destroyed while showing. Bars that were never built are null
    // and skipped.
    for (const auto& bar : {titleBar_, pageBar_.toolbar}) {
        if (bar) bar->removeFromSuperview();
    }
}

std::weak_ptr<TolvanRecordsViewController> TolvanRecordsViewController::weakSelf() {
    // shared_from_this needs an owning shared_ptr, so this must not be called from the constructor
    // or the destructor; the first use is in viewDidLoad.
    return std::static_pointer_cast<TolvanRecordsViewController>(shared_from_this());
}

bool TolvanRecordsViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

bool TolvanRecordsViewController::mayLoad() { return UpDownloaderCommon::hasNetWork() && recordsOwnerOnline(); }

void TolvanRecordsViewController::viewDidLoad() {
    NDRecordStatistics::eventStatisticsBegan(kUsageEvent);
    UIViewController::viewDidLoad();
    mainTableView_ = RecordsScreenParts::screenWithList(weakSelf().lock(), kTitle);
    // Comes after the list so that the picture lies above it and hides the rows when shown.
    coverView_ = RecordsScreenParts::coverPicture(*view(), kEmptyPicture);
    titleBar_ = RecordsScreenParts::titleBar(kTitle);

    msgReq_ = std::make_unique<MessageRequest>();
    msgReq_->setDelegate(weakSelf());
    // Makes the first appearance ask for records 1 to 20.
    firstPage_ = 1;
    // Only puts the overlay up. The request itself follows in viewWillAppear, and its reply takes
    // the overlay down.
    if (mayLoad()) loadProgressHUD();
    NDRecordStatistics::eventStatisticsEnd(kUsageEvent, AppContextManagement::shareAppContextManagement().userID(),
                                           true);
}

void TolvanRecordsViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->view()->addSubview(titleBar_);
    // Must precede the label and button updates below: the bar was dropped at the last
    // disappearance and pageLabel is null until it is rebuilt.
    addPageToolbar();
    pageBar_.pageLabel->setText(RecordsScreenParts::pageText(firstPage_, lastPage_));
    if (mayLoad()) {
        askPage(firstPage_);
    } else {
        showNoNetwork();
    }
    checkBtnEnable();
}

void TolvanRecordsViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    titleBar_->removeFromSuperview();
    if (pageBar_.toolbar) pageBar_.toolbar->removeFromSuperview();
    // Clearing the whole struct makes addPageToolbar build a fresh bar next time. Until then, a
    // reply that arrives late finds no label or toolbar and skips them.
    pageBar_ = {};
}

void TolvanRecordsViewController::addPageToolbar() {
    if (!pageBar_.toolbar) pageBar_ = RecordsScreenParts::pageBarOf(true, weakSelf());
    if (auto navigation = navigationController()) navigation->view()->addSubview(pageBar_.toolbar);
}

// Covers the list without touching valueArray_ or the page numbers; only the label reads "1/1".
// Needs the page bar in place.
void TolvanRecordsViewController::showNoNetwork() {
    pageBar_.pageLabel->setText(RecordsScreenParts::pageText(1, 1));
    coverView_->setImage(UIImage::imageNamed(RecordsScreenParts::kNoNetworkPicture));
    coverView_->setHidden(false);
}

void TolvanRecordsViewController::askPage(int page) {
    // An empty list leaves page 0; its records are those of page 1.
    const int asked = std::max(page, 1);
    // Record numbers start at 1 and both ends are included: page 1 asks for 1 to 20, page 3 for 41
    // to 60.
    msgReq_->tolvanRecords(static_cast<unsigned>(kPageSize * asked - kPageSize + 1),
                           static_cast<unsigned>(kPageSize * asked));
}

void TolvanRecordsViewController::turnTo(int page) {
    if (!UpDownloaderCommon::isHaveNetWork() || !recordsOwnerOnline()) return;
    // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when the
    // bounds are reversed. With three pages a wish for page 4 gives 3; with lastPage_ 0 the result
    // is 1.
    firstPage_ = std::clamp(page, 1, std::max(lastPage_, 1));
    askPage(firstPage_);
    loadProgressHUD();
    checkBtnEnable();
}

void TolvanRecordsViewController::pageToolBarFrontBtnPressed() { turnTo(firstPage_ - 1); }

void TolvanRecordsViewController::pageToolBarNextBtnPressed() { turnTo(firstPage_ + 1); }

void TolvanRecordsViewController::checkBtnEnable() {
    RecordsScreenParts::checkBtnEnable(pageBar_, firstPage_, lastPage_);
}

void TolvanRecordsViewController::loadProgressHUD() {
    if (pageBar_.toolbar) pageBar_.toolbar->setUserInteractionEnabled(false);
    view()->setUserInteractionEnabled(false);
    // A second call while loading keeps the overlay already shown, so there is one to remove.
    if (!progressHUD_) progressHUD_ = RecordsScreenParts::showLoading(view());
}

void TolvanRecordsViewController::setProgressHUDHide() {
    if (pageBar_.toolbar) pageBar_.toolbar->setUserInteractionEnabled(true);
    view()->setUserInteractionEnabled(true);
    // Undoes the takeTouches(false) of showLoading. It stands before the early return, so input
    // comes back even when no overlay is up.
    FirstWindow::takeTouches(true);
    if (!progressHUD_) return;
    progressHUD_->removeFromSuperview();
    progressHUD_.reset();
}

void TolvanRecordsViewController::messageResponse(const std::optional<std::vector<UniMessageRef>>& messages,
                                                  int totalCount, int, int status) {
    // An outage must not read as an empty history.
    const bool failed = status != 0;
    // Copied, because the pager's list is valid during this call only while the table reads its
    // rows later.
    valueArray_ = failed ? std::vector<UniMessageRef>() : messages.value_or(std::vector<UniMessageRef>());
    coverView_->setImage(UIImage::imageNamed(failed ? RecordsScreenParts::kNoNetworkPicture : kEmptyPicture));
    // The picture covers the list whenever there are no rows; the image set above tells a failure
    // from an empty history.
    coverView_->setHidden(!valueArray_.empty());
    mainTableView_->reloadData();
    mainTableView_->setContentOffset({0, 0});
    // Rounds up to whole pages: 40 records give 59 / 20 = 2, and 41 give 60 / 20 = 3. A failed
    // reply or a count of 0 gives no pages.
    lastPage_ = failed || totalCount <= 0 ? 0 : (totalCount + kPageSize - 1) / kPageSize;
    // An empty or failed result reads "0/0"; askPage turns the 0 back into page 1 for the next
    // request.
    if (lastPage_ == 0) firstPage_ = 0;
    if (pageBar_.pageLabel) {
        pageBar_.pageLabel->setText(mayLoad() ? RecordsScreenParts::pageText(firstPage_, lastPage_)
                                              : RecordsScreenParts::pageText(1, 1));
    }
    checkBtnEnable();
    setProgressHUDHide();
}

int TolvanRecordsViewController::tableViewNumberOfRowsInSection(UITableView&, int) {
    // Never more than one page of rows, even if a reply holds more messages.
    return std::min(static_cast<int>(valueArray_.size()), kPageSize);
}

CGFloat TolvanRecordsViewController::textHeight(const UniMessage& message, CGFloat width) {
    const std::string text = message.contentTxt().value_or("");
    // An empty or absent text takes no height, leaving a row of just the fixed 66 points.
    return text.empty() ? 0 : RecordText::height(text, width);
}

std::optional<CGFloat> TolvanRecordsViewController::tableViewHeightForRowAtIndexPath(UITableView&,
                                                                                     const NSIndexPath& indexPath) {
    // The 66 is what the cell lays out around the text. For a text measured 17 high the web view
    // is 37 high from y 36, and the last line lies at y 82, one point high, so the row ends at 83
    // = 17 + 66. Change it together with the frames in tableViewCellForRowAtIndexPath.
    return textHeight(*valueArray_.at(static_cast<std::size_t>(indexPath.row())), kMeasureWidth) + 66;
}

std::shared_ptr<UITableViewCell> TolvanRecordsViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = RecordsViewCell::dequeueOrLoad(tableView, RecordsScreenParts::kCellIdentifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->ContentTextView->setBackgroundColor(UIColor::whiteColor());
    const UniMessage& message = *valueArray_.at(static_cast<std::size_t>(indexPath.row()));
    cell->TELNUMLabel->setText(message.sender().value_or(""));
    cell->TimeLabel->setText(message.dateTime().value_or(""));
    const std::string text = message.contentTxt().value_or("");
    const CGFloat a = textHeight(message, kTextWidth) + 20;
    // Strip first, then escape. The other way round, "<" would already be "&lt;" and no tag would
    // be found. Escaping afterwards turns a "<" that had no ">" into plain text.
    cell->ContentTextView->loadHTMLString(
        "<Span style='font-size:14px'>" + RecordText::escaped(RecordText::flattenHTML(text)) + "</Font>", std::nullopt);
    // Frames are set on each use, because a recycled row still has the heights of its previous
    // record.
    cell->ContentTextView->setFrame({{5, 36}, {kMeasureWidth, a}});
    cell->leftImage->setFrame({{5, 36}, {1, a}});
    cell->rightImage->setFrame({{811, 36}, {1, a}});
    cell->bottomImg->setFrame({{5, a + 36}, {kMeasureWidth, 6}});
    cell->lastBottomImg->setFrame({{0, a + 45}, {811, 1}});
    return cell;
}

void TolvanRecordsViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell,
                                                           const NSIndexPath& indexPath) {
    // The colour follows the position, not the record, so it is set anew each time a row comes on
    // display.
    cell.setBackgroundColor(RecordsScreenParts::rowColour(indexPath.row()));
}

}  // namespace velora::app

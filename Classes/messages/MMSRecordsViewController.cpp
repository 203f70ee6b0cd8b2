/*
 * Shows message records page by page, deletes picked ones and opens their attachments. Page and
 * delete requests go out through msgReq_, and their replies return to messageResponse, which hands
 * them to deleted or showPage. loadProgressHUD holds off input while a page is awaited, and
 * showPage lifts that again. pageIndex_ and lastPage_ feed the page label and buttons and drop to
 * 0 when there is nothing to show. delMsgRowIndex_ holds the picked rows and is absent, not empty,
 * when none is picked; blackView_ and player_ belong to the picture or sound now open.
 */
#include "Classes/messages/MMSRecordsViewController.h"

#include <algorithm>
#include <cctype>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/messages/RecordText.h"
#include "Classes/messages/RecordsViewCell.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/uikit/GifView.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"
#include "Classes/Namespace.h"
#include "Classes/uikit/FirstWindow.h"

namespace velora::app {

namespace {

using platform::media::AudioPlayer;
using platform::media::MPMoviePlayerViewController;

constexpr CGRect kEditButtonFrame{{717, 7}, {100, 30}};
constexpr CGRect kEditBarFrame{{0, 704}, {821, 44}};
constexpr CGRect kDeleteButtonFrame{{255, 5}, {100, 30}};
constexpr CGRect kCancelButtonFrame{{458, 5}, {100, 30}};
constexpr CGRect kMarkFrame{{5, -4}, {18, 35}};
constexpr CGFloat kEditBarAlpha = 0.8;
constexpr CGFloat kOverlayWhite = 0.5;
constexpr CGFloat kOverlayAlpha = 0.5;
constexpr std::size_t kTimeDigits = 14;

// Every value of online other than "0" counts as signed in.
bool signedInOnline() { return AppContextManagement::shareAppContextManagement().online() != "0"; }

// Rounds up: 41 records at 20 a page make (41 + 19) / 20 = 3 pages. A total of zero or less makes
// none. The attachment grid counts its rows with it too.
int pagesOf(int total, int pageSize) { return total <= 0 ? 0 : (total + pageSize - 1) / pageSize; }

std::shared_ptr<UIView> greyOverlay(CGRect frame) {
    auto overlay = std::make_shared<UIView>(frame);
    overlay->setBackgroundColor(UIColor::colorWithWhite(kOverlayWhite, kOverlayAlpha));
    return overlay;
}

}  // namespace

// The suffixes are compared without regard to case, and kindOf takes the first list that holds
// one, so a new suffix belongs in exactly one list. A suffix in none of them makes the attachment
// unknown.
MMSRecordsViewController::MMSRecordsViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)),
      imageSuffixs_{"png", "jpg", "bmp", "gif"},
      musicSuffixs_{"mp3", "amr", "midi"},
      videoSuffixs_{"mov", "3gp"},
      docSuffixs_{"txt", "pdf", "doc", "xls", "ppt", "html"} {}

// The bars and the overlay hang on the navigation controller's view, not on this screen's own, so
// they would stay visible after the screen is gone unless they are taken off here.
MMSRecordsViewController::~MMSRecordsViewController() {
    if (player_ && player_->isPlaying()) player_->stop();
    removeOverlay();
    for (const auto& bar : {titleBar_, pageBar_.toolbar, editToolBar_}) {
        if (bar) bar->removeFromSuperview();
    }
}

// Needs a shared pointer that already owns the screen, so it cannot be used in the constructor or
// the destructor.
std::weak_ptr<MMSRecordsViewController> MMSRecordsViewController::weakSelf() {
    return std::static_pointer_cast<MMSRecordsViewController>(shared_from_this());
}

bool MMSRecordsViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void MMSRecordsViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    mainTableView_ = RecordsScreenParts::screenWithList(weakSelf().lock(), kTitle);
    mainTableView_->setAllowsMultipleSelectionDuringEditing(true);
    coverView_ = RecordsScreenParts::coverPicture(*view(), kEmptyPicture);
    noNetPic_ = RecordsScreenParts::coverPicture(*view(), RecordsScreenParts::kNoNetworkPicture);

    titleBar_ = RecordsScreenParts::titleBar(kBarTitle);
    editBtn_ = RecordsScreenParts::textButton(kEditButtonFrame, "butdown3.png", kEditTitle);
    // The screen holds the button, so the action must hold the screen weakly or neither would ever
    // be freed.
    auto self = weakSelf();
    editBtn_->addTarget(self, [self](UIControl&) {
        if (auto screen = self.lock()) screen->editBarButtonPressed();
    });
    titleBar_->addSubview(editBtn_);

    msgReq_ = std::make_unique<MessageRequest>();
    msgReq_->setDelegate(weakSelf());
    // Both stand at 1 until the first reply, so that viewWillAppear has a label to write; showPage
    // then sets lastPage_ from the total.
    pageIndex_ = 1;
    lastPage_ = 1;
    if (UpDownloaderCommon::hasNetWork() && signedInOnline()) {
        msgReq_->SMSMMSRecords(1, kPageSize);
        loadProgressHUD();
    } else {
        noNetPic_->setHidden(false);
    }
}

void MMSRecordsViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Done at each appearance, because viewDidDisappear takes the bars off the shared navigation
    // view.
    if (auto navigation = navigationController()) navigation->view()->addSubview(titleBar_);
    addShowToolbar();
    if (lastPage_ != 0) writePageLabel();
    checkBtnEnable();
}

void MMSRecordsViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // Ends a sound and removes its overlay, which would otherwise lie over the screen that comes
    // next.
    stopPlay();
    titleBar_->removeFromSuperview();
    for (auto* bar : {&pageBar_.toolbar, &editToolBar_}) {
        if (*bar) (*bar)->removeFromSuperview();
    }
    // With the page bar dropped, addShowToolbar builds a new one on return, which is why
    // viewWillAppear writes the label and the button states again. The title bar is kept, since
    // only viewDidLoad builds it.
    pageBar_ = {};
    editToolBar_.reset();
}

// Builds the bar only when there is none, so it may be called again at any time to bring the bar
// back after editing.
void MMSRecordsViewController::addShowToolbar() {
    if (!pageBar_.toolbar) pageBar_ = RecordsScreenParts::pageBarOf(false, weakSelf());
    if (auto navigation = navigationController()) navigation->view()->addSubview(pageBar_.toolbar);
}

// The bar is built at the first use and kept until the screen disappears; later calls only put it
// back on the navigation view.
void MMSRecordsViewController::addEditToolbar() {
    if (!editToolBar_) {
        editToolBar_ = std::make_shared<UIToolbar>(kEditBarFrame);
        editToolBar_->setTintColor(UIColor::blackColor());
        editToolBar_->setBarStyle(UIBarStyle::Black);
        editToolBar_->setAlpha(kEditBarAlpha);
        auto self = weakSelf();
        auto remove = RecordsScreenParts::textButton(kDeleteButtonFrame, "butdelete3.png", kDeleteTitle);
        remove->addTarget(self, [self](UIControl&) {
            if (auto screen = self.lock()) screen->deleteBtnPressed();
        });
        auto cancel = RecordsScreenParts::textButton(kCancelButtonFrame, "butdown3.png", kCancelTitle);
        cancel->setTitleColor(UIColor::blackColor());
        cancel->addTarget(self, [self](UIControl&) {
            if (auto screen = self.lock()) screen->cancelBtnPressed();
        });
        editToolBar_->addSubview(remove);
        editToolBar_->addSubview(cancel);
    }
    if (auto navigation = navigationController()) navigation->view()->addSubview(editToolBar_);
}

void MMSRecordsViewController::writePageLabel() {
    // There is no label while the screen is off view, yet a reply can still arrive then.
    if (pageBar_.pageLabel) pageBar_.pageLabel->setText(RecordsScreenParts::pageText(pageIndex_, lastPage_));
}

void MMSRecordsViewController::checkBtnEnable() { RecordsScreenParts::checkBtnEnable(pageBar_, pageIndex_, lastPage_); }

bool MMSRecordsViewController::mayAsk() const { return UpDownloaderCommon::isHaveNetWork() && signedInOnline(); }

// Asks for records by number, counted from 1 with both ends included: at 20 a page, page 3 would
// be 41 to 60. The page must be at least 1, because page 0 gives a first number below 1, which the
// cast to unsigned can wrap to a huge one.
void MMSRecordsViewController::askPage(int page) {
    msgReq_->SMSMMSRecords(static_cast<unsigned>(kPageSize * page - kPageSize + 1),
                           static_cast<unsigned>(kPageSize * page));
}

void MMSRecordsViewController::pageToolBarFrontBtnPressed() {
    // Picks are row numbers of the page on show and would mean other records on the next one.
    delMsgRowIndex_.reset();
    if (!mayAsk()) return;
    // On the first page the press still goes on to load that page again; only the index stays.
    if (pageIndex_ <= 1) {
        pageBar_.frontButton->setEnabled(false);
    } else {
        --pageIndex_;
    }
    // pageIndex_ is 0 after a failed or empty load, and page 1 is asked for then.
    askPage(std::max(pageIndex_, 1));
    loadProgressHUD();
    checkBtnEnable();
}

void MMSRecordsViewController::pageToolBarNextBtnPressed() {
    delMsgRowIndex_.reset();
    if (!mayAsk()) return;
    // With both numbers at 0 after a failed load this branch is taken too, and the request below
    // is for page 1.
    if (pageIndex_ >= lastPage_) {
        pageBar_.nextButton->setEnabled(false);
    } else {
        ++pageIndex_;
    }
    askPage(std::max(pageIndex_, 1));
    loadProgressHUD();
    // Comes after the index has moved, since the buttons depend on the new page number.
    checkBtnEnable();
}

void MMSRecordsViewController::loadProgressHUD() {
    // The edit bar lies outside the screen's own view, so blocking that view alone would not stop
    // its buttons.
    if (editToolBar_) editToolBar_->setUserInteractionEnabled(false);
    view()->setUserInteractionEnabled(false);
    editBtn_->setEnabled(false);
    // The test keeps a second request from stacking another overlay that nothing would remove.
    if (!progressHUD_) progressHUD_ = RecordsScreenParts::showLoading(view());
}

void MMSRecordsViewController::setProgressHUDHide() {
    if (editToolBar_) editToolBar_->setUserInteractionEnabled(true);
    view()->setUserInteractionEnabled(true);
    editBtn_->setEnabled(true);
    FirstWindow::takeTouches(true);
    // Input is given back even with no overlay up: deleted calls this after a deletion, which
    // shows none, and needs the edit button enabled again.
    if (!progressHUD_) return;
    progressHUD_->removeFromSuperview();
    progressHUD_.reset();
}

// Multi-select.

void MMSRecordsViewController::editBarButtonPressed() {
    // The edit bar takes the place of the page bar, so the page cannot be turned from there while
    // rows are being picked.
    if (pageBar_.toolbar) pageBar_.toolbar->removeFromSuperview();
    addEditToolbar();
    mainTableView_->setEditing(true, true);
    editBtn_->setEnabled(false);
}

// Leaves editing but keeps the picks, unlike cancelBtnPressed: after a confirmed deletion, deleted
// still needs them to know which rows to take out. The edit button stays disabled here; deleted
// enables it when the reply comes.
void MMSRecordsViewController::cancelBtnPress() {
    if (editToolBar_) editToolBar_->removeFromSuperview();
    addShowToolbar();
    writePageLabel();
    mainTableView_->setEditing(false, true);
}

// Gives up editing altogether: the picks are dropped and the edit button works again at once.
void MMSRecordsViewController::cancelBtnPressed() {
    delMsgRowIndex_.reset();
    if (editToolBar_) editToolBar_->removeFromSuperview();
    addShowToolbar();
    if (UpDownloaderCommon::hasNetWork() && pageBar_.pageLabel) {
        // With no pages the label is left blank instead of showing zeros.
        pageBar_.pageLabel->setText(lastPage_ == 0 ? std::string() : RecordsScreenParts::pageText(pageIndex_, lastPage_));
    }
    mainTableView_->setEditing(false, true);
    editBtn_->setEnabled(true);
    checkBtnEnable();
}

void MMSRecordsViewController::deleteBtnPressed() {
    // Presence alone answers whether anything is picked, because the deselect handler drops the
    // set along with its last row.
    if (!delMsgRowIndex_) {
        alert(kNothingSelectedText);
        return;
    }
    std::make_shared<UIAlertView>(kHintTitle, kConfirmDeleteText, weakSelf(),
                                  std::optional<std::string>(kCancelAlertTitle), std::vector<std::string>{kOkTitle})
        ->show();
}

void MMSRecordsViewController::alertViewClickedButtonAtIndex(UIAlertView&, int buttonIndex) {
    // The cancel button has index 0 and the OK button 1. Only the deletion question names this
    // screen as its delegate, so no other alert of this screen arrives here.
    if (buttonIndex != 1 || !delMsgRowIndex_) return;
    std::vector<std::string> ids;
    for (int row : *delMsgRowIndex_) {
        // A picked row that the list no longer reaches is passed over.
        if (row < static_cast<int>(valueArray_.size())) ids.push_back(valueArray_[row]->msgID().value_or(""));
    }
    cancelBtnPress();
    if (mayAsk()) {
        msgReq_->delMessage(ids);
    } else {
        delMsgRowIndex_.reset();
    }
}

UITableViewCellEditingStyle MMSRecordsViewController::tableViewEditingStyleForRowAtIndexPath(UITableView&,
                                                                                            const NSIndexPath&) {
    return UITableViewCellEditingStyleMultiSelect;
}

void MMSRecordsViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Outside editing a row has no action of its own, so a tap only loses its highlight;
    // attachments are opened by their own buttons.
    if (!tableView.isEditing()) {
        tableView.deselectRowAtIndexPath(indexPath, false);
        return;
    }
    if (!delMsgRowIndex_) delMsgRowIndex_.emplace();
    delMsgRowIndex_->insert(indexPath.row());
}

void MMSRecordsViewController::tableViewDidDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!tableView.isEditing() || !delMsgRowIndex_) return;
    delMsgRowIndex_->erase(indexPath.row());
    // An empty set would pass deleteBtnPressed's test and ask to delete nothing.
    if (delMsgRowIndex_->empty()) delMsgRowIndex_.reset();
}

// Results.

void MMSRecordsViewController::messageResponse(const std::optional<std::vector<UniMessageRef>>& messages,
                                               int totalCount, int requestType, int status) {
    // Every other request type is taken as a page of records. An absent list is shown like an
    // empty one; the status alone tells a failure.
    if (requestType == MessageRequest::kDeleteRun) {
        deleted(status);
    } else {
        showPage(messages.value_or(std::vector<UniMessageRef>()), totalCount, status);
    }
}

void MMSRecordsViewController::showPage(const std::vector<UniMessageRef>& messages, int totalCount, int status) {
    // An outage must not read as an empty mailbox.
    const bool failed = status != 0;
    // After a failure the earlier page's records go as well, so no row stays that a later tap or
    // deletion could refer to.
    valueArray_ = failed ? std::vector<UniMessageRef>() : messages;
    coverView_->setImage(UIImage::imageNamed(failed ? RecordsScreenParts::kNoNetworkPicture : kEmptyPicture));
    coverView_->setHidden(!valueArray_.empty());
    mainTableView_->reloadData();
    // The table would otherwise keep the scroll position of the page before.
    mainTableView_->setContentOffset({0, 0});
    // A failure counts as no pages at all, which also brings the page index to 0 below.
    lastPage_ = failed ? 0 : pagesOf(totalCount, kPageSize);
    if (lastPage_ == 0) pageIndex_ = 0;
    writePageLabel();
    setProgressHUDHide();
    checkBtnEnable();
}

void MMSRecordsViewController::deleted(int status) {
    coverView_->setHidden(true);
    // On failure the records stay as they are. The reload clears what is left of the selection,
    // and the edit button, disabled since editing began, is enabled again.
    if (status != 0) {
        delMsgRowIndex_.reset();
        mainTableView_->reloadData();
        editBtn_->setEnabled(true);
        return;
    }
    const std::set<int> rows = delMsgRowIndex_.value_or(std::set<int>());
    std::vector<NSIndexPath> paths;
    // Goes from the highest row down, so that an erase never moves a row still to come: of rows 2
    // and 5, erasing 2 first would turn 5 into 4. The paths thus keep the numbers the table had
    // before the deletion, which deleteRowsAtIndexPaths expects.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row >= static_cast<int>(valueArray_.size())) continue;
        valueArray_.erase(valueArray_.begin() + *row);
        paths.emplace_back(*row, 0);
    }
    // The records must be gone from valueArray_ by now, because the table counts its rows again
    // during this call.
    mainTableView_->deleteRowsAtIndexPaths(paths, UITableViewRowAnimation::None);
    delMsgRowIndex_.reset();
    setProgressHUDHide();

    // A full page deleted from page 3 on steps back by one: page 3 of 5 becomes 2, and page 2 is
    // loaded below. Page 2 of 3 stays 2, and the records that followed move up into it.
    if (pageIndex_ >= 3 && static_cast<int>(paths.size()) == kPageSize) --pageIndex_;
    if (pageIndex_ == lastPage_) {
        // On the last page nothing can move up to fill the gaps, so what remains on screen is
        // already right.
        if (!valueArray_.empty()) return;
        if (pageIndex_ > 1) {
            if (!mayAsk()) return;
            // The last page is empty, so the one before is loaded; its reply brings the new total,
            // from which showPage sets lastPage_.
            askPage(pageIndex_ - 1);
            --pageIndex_;
            loadProgressHUD();
        } else {
            // No page is left to ask for. The cover already carries the empty picture, since rows
            // to delete come only from a load that succeeded.
            coverView_->setHidden(false);
            lastPage_ = 0;
            pageIndex_ = 0;
            writePageLabel();
            checkBtnEnable();
        }
        return;
    }
    // On an earlier page the records behind it have moved up, so the same page is fetched again to
    // fill the gaps.
    if (mayAsk()) {
        askPage(pageIndex_);
        loadProgressHUD();
    }
}

// Table.

int MMSRecordsViewController::tableViewNumberOfRowsInSection(UITableView&, int) {
    // Records beyond kMostRows are kept in valueArray_ but get no row.
    return std::min(static_cast<int>(valueArray_.size()), kMostRows);
}

// The row height and the cell layout both measure through this function, which keeps the two in
// step. Empty text takes no height at all.
CGFloat MMSRecordsViewController::textHeight(const UniMessage& message) {
    const std::string text = message.content().value_or("");
    return text.empty() ? 0 : RecordText::height(text, kTextWidth);
}

std::optional<CGFloat> MMSRecordsViewController::tableViewHeightForRowAtIndexPath(UITableView&,
                                                                                  const NSIndexPath& indexPath) {
    // A row beyond the list makes at throw instead of reading past the end.
    const UniMessage& message = *valueArray_.at(static_cast<std::size_t>(indexPath.row()));
    const bool hasText = !message.content().value_or("").empty();
    const CGFloat h = textHeight(message);
    // The 103 is the text frame's extra 60, the 38 above it and 5 below: a text 40 high makes a
    // row of 143. These sums mirror the cell's layout and must change together with it.
    if (message.ctnList().empty()) return hasText ? h + 103 : 103;
    const int stored = static_cast<int>(message.attachFileNameArray().value_or(std::vector<std::string>()).size());
    // With text this is the cell's text frame, h + 60, plus the 12 that the cell adds to its grid;
    // without text only the 12 remains. A text 40 high gives 112.
    const CGFloat t = hasText ? h + 72 : 12;
    // Up to kGridColumns attachments fill one row, and one more starts a second. A message with
    // parts but no stored names still takes one row.
    const CGFloat grid = stored < kGridColumns + 1 ? kGridStep : kGridStep * pagesOf(stored, kGridColumns);
    return t + grid + 38 + 5;
}

std::shared_ptr<UITableViewCell> MMSRecordsViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = RecordsViewCell::dequeueOrLoad(tableView, RecordsScreenParts::kCellIdentifier);
    const UniMessage& message = *valueArray_.at(static_cast<std::size_t>(indexPath.row()));
    cell->TELNUMLabel->setText(message.sender().value_or(""));
    cell->TimeLabel->setText(message.dateTime().value_or(""));

    const std::string text = message.content().value_or("");
    const CGFloat e = text.empty() ? 0 : textHeight(message) + 60;
    // Escaping comes last, as its result is what stands inside the span; flattenHTML run after it
    // would meet entities where it looks for tags.
    cell->ContentTextView->loadHTMLString("<span style='font-size:14px;font-family:" + RecordText::fontFamily() +
                                              "'>" + RecordText::escaped(RecordText::flattenHTML(text)) + "</span>",
                                          std::nullopt);
    // A clear, non-opaque web view lets the row colour set in tableViewWillDisplayCell show
    // through.
    cell->ContentTextView->setBackgroundColor(UIColor::clearColor());
    cell->ContentTextView->setOpaque(false);
    cell->ContentTextView->setFrame({{5, 38}, {kTextWidth, e}});

    CGFloat g = 0;
    if (!message.ctnList().empty()) {
        const int stored = static_cast<int>(message.attachFileNameArray().value_or(std::vector<std::string>()).size());
        // Must count rows the way the height callback does, or the grid and the row would differ
        // in size.
        const int rows = stored <= kGridColumns ? 1 : pagesOf(stored, kGridColumns);
        g = kGridStep * rows + 12;
        auto grid = attachmentGrid(message, e + 30);
        grid->setFrame({{5, e + 30}, {kTextWidth, g}});
        cell->setAttachmentGrid(grid->subviews().empty() ? nullptr : grid);
    }
    // The side lines and the bottom line frame text and grid together. All start from the 38
    // points kept for the sender and time: with e = 100 and g = 0 the sides run from 38 to 138,
    // where the bottom line sits.
    cell->leftImage->setFrame({{5, 38}, {1, e + g}});
    cell->rightImage->setFrame({{811, 38}, {1, e + g}});
    cell->bottomImg->setFrame({{5, e + g + 38}, {kTextWidth, 3}});
    cell->lastBottomImg->setFrame({{0, e + g + 44}, {811, 1}});
    return cell;
}

void MMSRecordsViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell,
                                                        const NSIndexPath& indexPath) {
    // Set just before display, because the table may put its own background on a cell after the
    // cell was built.
    cell.setBackgroundColor(RecordsScreenParts::rowColour(indexPath.row()));
}

// Attachments.

std::shared_ptr<UIView> MMSRecordsViewController::attachmentGrid(const UniMessage& message, CGFloat top) {
    // The height is left at 0, as the caller sets the full frame once it has the row count.
    auto grid = std::make_shared<UIView>(CGRect{{5, top}, {kTextWidth, 0}});
    grid->setBackgroundColor(UIColor::clearColor());
    // The caller must have checked that the message has at least one part; front on an empty list
    // is undefined.
    const std::string folder = message.ctnList().front()->name().value_or("");
    const auto names = message.attachFileNameArray().value_or(std::vector<std::string>());
    for (std::size_t i = 0; i < names.size(); ++i) grid->addSubview(attachButton(folder, names[i], static_cast<int>(i)));
    return grid;
}

std::shared_ptr<AttachButton> MMSRecordsViewController::attachButton(const std::string& folder,
                                                                     const std::string& name, int index) {
    // Places buttons row by row: the remainder gives the column and the quotient the row. With 8
    // columns, index 9 would land in the second column of the second row.
    auto button = std::make_shared<AttachButton>(
        CGRect{{12 + kGridStep * (index % kGridColumns), 12 + kGridStep * (index / kGridColumns)},
               {kButtonSide, kButtonSide}});
    button->setBackgroundColor(UIColor::clearColor());
    button->setBelongMMS(folder);
    button->setAttachFileName(name);
    int kind = kindOf(name);
    // filePath is worked out from the folder and the name, so both must be set on the button
    // before this call.
    UIImageRef picture = buttonPicture(button->filePath(), name, kind);
    if (!picture) {
        // A picture that does not decode opens nothing either.
        kind = AttachButton::kUnknown;
        picture = UIImage::imageNamed("png");
    }
    button->setType(kind);
    button->setBackgroundImage(picture);
    auto self = weakSelf();
    button->addTarget(self, [self](UIControl& control) {
        // The button can outlast the screen, and a tap then does nothing. The cast is needed
        // because the action receives a plain control, without the attachment's fields.
        auto screen = self.lock();
        if (auto* tapped = dynamic_cast<AttachButton*>(&control); screen && tapped) screen->btnSelect(*tapped);
    });
    auto mark = std::make_shared<UIImageView>(UIImage::imageNamed("dsz.png"));
    mark->setFrame(kMarkFrame);
    mark->setTag(kMarkTag);
    button->addSubview(mark);
    return button;
}

// Null is a possible result for a picture that does not load, and attachButton then makes the
// attachment unknown.
UIImageRef MMSRecordsViewController::buttonPicture(const std::string& path, const std::string& name, int kind) const {
    const std::string suffix = fileSuffix(name);
    switch (kind) {
        case AttachButton::kPicture: {
            std::string lower = suffix;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            // The button shows a still image, so one frame of a GIF is enough; showImage plays the
            // whole of it.
            return lower == "gif" ? GifView::gifFirstFrame(path) : UIImage::imageWithContentsOfFile(path);
        }
        case AttachButton::kSound: return UIImage::imageNamed("mp3");
        case AttachButton::kVideo: return UIImage::imageNamed("mov");
        case AttachButton::kDocument: {
            // Looks for an icon named after the suffix itself, such as "pdf", and falls back to a
            // general one.
            auto icon = UIImage::imageNamed(suffix);
            return icon ? icon : UIImage::imageNamed("defautldoc");
        }
        default: return UIImage::imageNamed("png");
    }
}

// Takes what follows the last dot: "a.tar.gz" gives "gz". A name without a dot, or ending in one,
// gives an empty suffix.
std::string MMSRecordsViewController::fileSuffix(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

bool MMSRecordsViewController::suffixInArray(const std::string& suffix, const std::vector<std::string>& suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&suffix](const std::string& candidate) {
        // The sizes are compared first because std::equal gets no end for the second range and
        // could run past a shorter suffix.
        return candidate.size() == suffix.size() &&
               std::equal(candidate.begin(), candidate.end(), suffix.begin(), [](char a, char b) {
                   // The cast to unsigned char matters: tolower is undefined for the negative
                   // values a plain char can hold.
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

// Goes by the name only, never by the content: "song.MP3" is a sound and "list.zip" is unknown.
int MMSRecordsViewController::kindOf(const std::string& fileName) const {
    if (fileName.find('.') == std::string::npos) return AttachButton::kUnknown;
    const std::string suffix = fileSuffix(fileName);
    if (suffixInArray(suffix, imageSuffixs_)) return AttachButton::kPicture;
    if (suffixInArray(suffix, musicSuffixs_)) return AttachButton::kSound;
    if (suffixInArray(suffix, videoSuffixs_)) return AttachButton::kVideo;
    if (suffixInArray(suffix, docSuffixs_)) return AttachButton::kDocument;
    return AttachButton::kUnknown;
}

void MMSRecordsViewController::btnSelect(AttachButton& button) {
    // Closes what is open first; otherwise blackView_ would be overwritten and the old overlay
    // left on screen with nothing to remove it.
    if (blackView_) stopPlay();
    switch (button.type()) {
        case AttachButton::kPicture: showImage(button); break;
        case AttachButton::kSound: playAudio(button); break;
        case AttachButton::kVideo: openMovie(button); break;
        case AttachButton::kDocument: openDocument(button); break;
        case AttachButton::kUnknown: alert(kUnknownKindText); break;
        default: break;
    }
}

void MMSRecordsViewController::showImage(const AttachButton& button) {
    const std::string path = button.filePath();
    const bool gif = suffixInArray(fileSuffix(button.attachFileName()), {"gif"});
    const UIImageRef image = gif ? GifView::gifFirstFrame(path) : UIImage::imageWithContentsOfFile(path);
    // The file is read again here, so it can fail even though the button's picture loaded earlier.
    if (!image) {
        alert(kUnknownKindText);
        return;
    }
    const CGSize size = image->size();
    // Only shrinks: a picture twice as wide as the overlay gets at most 0.5, a smaller one stays
    // at 1.0. The smaller ratio wins, so both sides fit and the proportions hold. The lower bound
    // of 1.0 keeps a zero size from dividing by zero.
    const CGFloat scale = std::min({1.0, kPictureOverlayFrame.size.width / std::max(size.width, 1.0),
                                    kPictureOverlayFrame.size.height / std::max(size.height, 1.0)});
    const CGRect frame{{0, 0}, {size.width * scale, size.height * scale}};
    std::shared_ptr<UIView> picture;
    if (gif) {
        picture = GifView::initWithFrame(frame, path);
        // Touches on the GIF view go to the overlay behind it, whose tap closes the picture.
        picture->setUserInteractionEnabled(false);
    } else {
        picture = std::make_shared<UIImageView>(image);
        picture->setFrame(frame);
    }
    picture->setCenter(kPictureCentre);
    blackView_ = greyOverlay(kPictureOverlayFrame);
    blackView_->addSubview(picture);
    auto self = weakSelf();
    blackView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(self, [self](UIGestureRecognizer&) {
        if (auto screen = self.lock()) screen->closeAttachmentIMG();
    }));
    // On the navigation view the overlay can also cover the bars, which are not part of this
    // screen's own view.
    if (auto navigation = navigationController()) navigation->view()->addSubview(blackView_);
}

void MMSRecordsViewController::playAudio(const AttachButton& button) {
    ErrorRef error;
    // The player is kept in a member because a local one would be destroyed on return, while the
    // sound has only begun.
    player_ = AudioPlayer::initWithContentsOfURL(Url::fileURLWithPath(button.filePath()), &error);
    if (player_) player_->setDelegate(weakSelf());
    // The tests run in order, so play is tried only once preparing worked. On failure no overlay
    // has been made yet, and dropping the player is all there is to undo.
    if (!player_ || error || !player_->prepareToPlay() || !player_->play()) {
        player_.reset();
        alert(kUnplayableSoundText);
        return;
    }
    blackView_ = greyOverlay(kSoundOverlayFrame);
    auto picture = std::make_shared<UIImageView>(UIImage::imageNamed("mp3"));
    picture->setCenter(kSoundPictureCentre);
    blackView_->addSubview(picture);
    auto self = weakSelf();
    blackView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(self, [self](UIGestureRecognizer&) {
        if (auto screen = self.lock()) screen->stopPlay();
    }));
    if (auto navigation = navigationController()) navigation->view()->addSubview(blackView_);
}

void MMSRecordsViewController::openMovie(const AttachButton& button) {
    platform::media::presentMoviePlayerViewControllerAnimated(
        *this, std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath(button.filePath())));
}

void MMSRecordsViewController::openDocument(const AttachButton& button) {
    auto viewer = std::make_shared<DocDetailViewController>();
    viewer->setIsLocalFile(true);
    viewer->setDocURL(button.filePath());
    viewer->setTitle(kDocumentTitle);
    // The push makes this screen disappear, so viewDidDisappear takes its bars off and
    // viewWillAppear puts them back on return.
    if (auto navigation = navigationController()) navigation->pushViewController(viewer, true);
}

// Works with either part missing: a picture has an overlay but no player, and with nothing open it
// changes nothing.
void MMSRecordsViewController::stopPlay() {
    if (player_) {
        player_->stop();
        player_.reset();
    }
    removeOverlay();
}

void MMSRecordsViewController::closeAttachmentIMG() { removeOverlay(); }

// May be called with no overlay up, as the destructor does. The subviews are copied into a vector
// before the loop because each removal changes the list being walked.
void MMSRecordsViewController::removeOverlay() {
    if (!blackView_) return;
    // A GIF's frame timer stops only when its own view is removed.
    for (const auto& picture : std::vector(blackView_->subviews())) picture->removeFromSuperview();
    blackView_->removeFromSuperview();
    blackView_.reset();
}

// Only the overlay goes. The call comes from the player itself, and resetting player_ here could
// destroy it in the middle of its own callback; the next stopPlay or playAudio lets it go.
void MMSRecordsViewController::audioPlayerDidFinishPlaying(AudioPlayer&, bool) { removeOverlay(); }

void MMSRecordsViewController::audioPlayerDecodeErrorDidOccur(AudioPlayer&, const ErrorRef&) { removeOverlay(); }

void MMSRecordsViewController::alert(const char* message) {
    // The empty delegate keeps the answer to a plain notice out of alertViewClickedButtonAtIndex,
    // which deletes records.
    std::make_shared<UIAlertView>(kHintTitle, message, std::weak_ptr<UIAlertViewDelegate>(),
                                  std::optional<std::string>(kOkTitle), std::vector<std::string>{})
        ->show();
}

// Puts separators between the fields of a 14-digit time: "12345678901234" becomes "1234-56-78
// 90:12:34". Only length and digits are tested, not the range of each field; other text comes back
// unchanged.
std::string MMSRecordsViewController::changeTimeType(const std::string& time) {
    if (time.size() != kTimeDigits ||
        !std::all_of(time.begin(), time.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return time;
    }
    return time.substr(0, 4) + "-" + time.substr(4, 2) + "-" + time.substr(6, 2) + " " + time.substr(8, 2) + ":" +
           time.substr(10, 2) + ":" + time.substr(12, 2);
}

}  // namespace velora::app

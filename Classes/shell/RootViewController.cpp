// The rows of the master list, the routing of a tap and the replacement of
// the detail side.
#include "Classes/shell/RootViewController.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/shell/BlankViewController.h"
#include "Classes/shell/TransferBadge.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/tables/UITableViewCell.h"

namespace velora::app {

namespace {

// Never destroyed: the master list lives for the process, and its views must
// not go after the view layer's own state at exit.
std::shared_ptr<RootViewController>& sharedMasterList() {
    static auto* masterList = new std::shared_ptr<RootViewController>();
    return *masterList;
}

// These are positions in kRows below; inserting or moving a row there means changing them too.
constexpr int kVideoRow = 2;
constexpr int kUploadChoiceRow = 8;
constexpr int kSettingsRow = 11;

}  // namespace

// The position in this table is the row number, and each entry gives image, title, the method that
// opens the screen and a flag for setRootPopNotification. nullopt leaves the session's flag as it
// was, which differs from false.
const RootViewController::Row RootViewController::kRows[kRowCount] = {
    {"CloudFileFoldManagerVC_Icon", "文件管理", &RootViewController::openCloudManager, std::nullopt},
    {"photo", "照片", &RootViewController::openPhotos, true},
    {"video", "视频", &RootViewController::openVideos, true},
    {"music", "音乐", &RootViewController::openMusic, true},
    {"docTable", "文档", &RootViewController::openDocuments, true},
    {"e_book", "电子书", &RootViewController::openEBooks, true},
    {"contact", "通讯录", &RootViewController::openContacts, false},
    {"karstoApp", "云应用", &RootViewController::openCloudApps, false},
    {"takepic", "即拍即传", &RootViewController::openUploadChoice, false},
    {"puzzles", "拼图", &RootViewController::openCollage, false},
    {"tranManage", "传输管理", &RootViewController::openTransfers, std::nullopt},
    {"settingList", "设置", &RootViewController::setting, std::nullopt},
};

RootViewController::RootViewController() {
    for (const Row& row : kRows) {
        rowImageItems_.emplace_back(row.image);
        rowTitleItems_.emplace_back(row.title);
    }
}

RootViewController::~RootViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<RootViewController> RootViewController::make() {
    std::shared_ptr<RootViewController> masterList(new RootViewController());
    // The shared pointer owns the list as well, so it outlives the split view until releaseShared
    // or another make() replaces it.
    sharedMasterList() = masterList;
    return masterList;
}

std::shared_ptr<RootViewController> RootViewController::shareRootViewController() {
    // Normally the launch has already made the list. One made here belongs to no split view until
    // somebody puts it there.
    if (!sharedMasterList()) {
        make();
        settingSpaceAnimateFlag = true;
    }
    return sharedMasterList();
}

// Drops only the shared reference: a list still held by a navigation controller lives on, and the
// next shareRootViewController makes a different one.
void RootViewController::releaseShared() { sharedMasterList().reset(); }

std::shared_ptr<RootViewController> RootViewController::self() {
    // Works only once a shared_ptr owns the list; in the constructor shared_from_this would throw.
    return std::static_pointer_cast<RootViewController>(shared_from_this());
}

AppContextManagement& RootViewController::app() const { return AppContextManagement::shareAppContextManagement(); }

void RootViewController::after(double delay, void (RootViewController::*step)()) {
    // The delayed step holds the list weakly, so a pending timer neither keeps it alive nor runs
    // on it after it is gone.
    std::weak_ptr<RootViewController> weak = self();
    RunLoop::main().performAfter(seconds(delay), [weak, step] {
        if (auto masterList = weak.lock()) ((*masterList).*step)();
    });
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

int RootViewController::tableViewNumberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(rowTitleItems_.size());
}

std::optional<CGFloat> RootViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

// A bounce moves rows out of the list and back, and the table hands their
// cells back last in first out: a cell is bound to its row each time.
std::shared_ptr<UITableViewCell> RootViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                    const NSIndexPath& indexPath) {
    // An empty reuse queue gives null here, and so does a cell of another type; both lead to a new
    // cell.
    auto cell = std::dynamic_pointer_cast<MasterListCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = makeCell();
    const auto row = static_cast<std::size_t>(indexPath.row());
    // Tags are offset by kRowTagBase, and selectIndex_ holds such a tag and not a row number. With
    // a base of 100, row 2 has tag 102.
    const int tag = static_cast<int>(row) + kRowTagBase;
    // A reused cell still shows its former row, so image, title, tag and selected look are all set
    // again. at() throws if the row is outside the lists.
    cell->showRow(tag, rowImageItems_.at(row), rowTitleItems_.at(row), tag == selectIndex_);
    // The one badge belongs to the transfer row. A cell that carried it and now serves another row
    // has to give it up, or the count would show beside the wrong title.
    if (badge_) {
        if (row == kTransferRow) badge_->attachToCell(*cell);
        else badge_->leaveCell(*cell);
    }
    return cell;
}

std::shared_ptr<MasterListCell> RootViewController::makeCell() {
    auto cell = std::make_shared<MasterListCell>(kCellIdentifier);
    std::weak_ptr<RootViewController> weak = self();
    // The row reacts when the finger goes down, not when it lifts. The list is captured weakly
    // because it owns the table that owns the cells, and a strong capture would form a cycle.
    cell->button()->addTarget(
        weak,
        [weak](UIControl& sender) {
            if (auto masterList = weak.lock()) masterList->changeImageStatusView(static_cast<UIButton&>(sender));
        },
        UIControlEventTouchDown);
    return cell;
}

void RootViewController::changeImageStatusView(UIButton& button) {
    AppContextManagement& session = app();
    // The flag is in the session and blocks further taps until setButtonOpen clears it after
    // kTapPauseSeconds, so two quick taps do not open two screens.
    if (session.isButtonSelectedFlag()) return;
    session.setIsButtonSelectedFlag(true);
    after(kTapPauseSeconds, &RootViewController::setButtonOpen);

    button.setBackgroundImage(UIImage::imageNamed(MasterListCell::kSelectedImage), UIControlStateNormal);
    // The old row loses its mark only if it is a different one; tapping the selected row again
    // keeps the mark and still routes the tap.
    if (selectIndex_ != button.tag()) showRowBackground(selectIndex_, MasterListCell::kLineImage);
    selectIndex_ = button.tag();
    chooseControllerToGo(button.tag(), kRowTagBase);
}

void RootViewController::setButtonOpen() { app().setIsButtonSelectedFlag(false); }

void RootViewController::showRowBackground(int tag, const char* image) {
    // A tag of -1 means no row is selected. A row scrolled out of the table may have no button to
    // find; it gets the right look when its cell is bound again.
    if (tag == -1 || !tableView_) return;
    if (auto button = std::dynamic_pointer_cast<UIButton>(tableView_->viewWithTag(tag))) {
        button->setBackgroundImage(UIImage::imageNamed(image), UIControlStateNormal);
    }
}

void RootViewController::unmarkRow() {
    // The picture is reset first, while selectIndex_ still names the row.
    showRowBackground(selectIndex_, MasterListCell::kLineImage);
    selectIndex_ = -1;
}

void RootViewController::chooseControllerToGo(int tag, int base) {
    // With a base of 100, tag 102 gives row 2, the videos; a tag outside the table is ignored
    // before it can index kRows.
    const int row = tag - base;
    if (row < 0 || row >= kRowCount) return;
    const auto splitView = split();
    // Leaving the videos first pops the detail side to its root, without animation, so that
    // screens stacked above the video list are taken down before the detail side is replaced.
    if (oldShowSelectedRow_ == kVideoRow && row != kVideoRow && splitView && splitView->viewControllers().size() >= 2) {
        if (auto detail = std::dynamic_pointer_cast<UINavigationController>(splitView->viewControllers()[1])) {
            detail->popToRootViewControllerAnimated(false);
        }
    }
    // Cleared so that a row whose method sets no screen cannot push one left from before;
    // pushViewController takes null as nothing to show.
    detailViewController_.reset();
    // Without permission to upload the row does nothing more (the check
    // shows its own alert) and the last routed row stays.
    if (row == kUploadChoiceRow && !UpDownloaderCommon::allowUploadBackup()) return pushViewController();
    const Row& chosen = kRows[row];
    // The test is for a value being present, not for true: the contacts row passes false on, while
    // the settings row passes nothing.
    if (chosen.popNotification) app().setRootPopNotification(*chosen.popNotification);
    // The settings row is not remembered. After videos and then settings the last row is still 2,
    // so a following tap on photos pops the detail side once more and then stores 1.
    if (row != kSettingsRow) oldShowSelectedRow_ = row;
    (this->*chosen.open)();
    pushViewController();
}

void RootViewController::pushViewController() {
    if (!detailViewController_) return;
    auto detail = std::make_shared<UINavigationController>(std::move(detailViewController_));
    // The member is emptied whatever the constructor did with the moved pointer, so the same
    // screen is not pushed twice, even when there is no split view to take it.
    detailViewController_.reset();
    const auto splitView = split();
    if (!splitView) return;
    // The master side is passed again unchanged; only the detail side gets a new navigation
    // controller, with the screen as its root.
    splitView->setViewControllers({navigationController(), detail});
    keepHeaderOnTop();
    if (popoverController_) popoverController_->dismissPopoverAnimated(true);
}

void RootViewController::replaceDetail(const std::shared_ptr<UIViewController>& screen) {
    // A null screen leaves the detail side as it is, but the puzzle popover is still closed.
    detailViewController_ = screen;
    pushViewController();
    dismissPuzzlePopover();
}

void RootViewController::dismissPuzzlePopover() {
    if (puzzlePopover_) puzzlePopover_->dismissPopoverAnimated(true);
}

void RootViewController::backToRootView() {
    const auto splitView = split();
    if (!splitView) return;
    // A modal screen over the split view is closed first and without animation, so that it does
    // not remain above the blank page. The selected row is not touched here; unmarkRow does that.
    if (splitView->presentedViewController()) splitView->dismissViewControllerAnimated(false);
    splitView->setViewControllers({navigationController(), std::make_shared<UINavigationController>(
                                                               std::make_shared<BlankViewController>(BlankViewController::kNibName))});
    keepHeaderOnTop();
}

namespace {

std::shared_ptr<UIViewController> detailTopScreen(UISplitViewController& split) {
    const auto& controllers = split.viewControllers();
    // With fewer than two controllers there is no detail side. One that is not a navigation
    // controller counts as the top screen itself.
    if (controllers.size() < 2) return nullptr;
    auto detail = std::dynamic_pointer_cast<UINavigationController>(controllers[1]);
    return detail ? detail->topViewController() : controllers[1];
}

// The detail screen that takes the master list's popover button: any but
// the blank page.
SubstitutableDetailViewController* substitutable(UISplitViewController& split) {
    const auto top = detailTopScreen(split);
    if (!top || std::dynamic_pointer_cast<BlankViewController>(top)) return nullptr;
    // The bare pointer is owned by the split view's screen: use it at once and do not store it. It
    // is null for a screen that does not take the button.
    return dynamic_cast<SubstitutableDetailViewController*>(top.get());
}

}  // namespace

void RootViewController::splitViewControllerWillHideViewController(
    UISplitViewController& splitView, UIViewController&, const UIBarButtonItemRef& barButtonItem,
    const std::shared_ptr<UIPopoverController>& popover) {
    barButtonItem->setTitle("Root View Controller");
    // The popover is kept so that pushViewController can close it once a new screen is chosen from
    // it.
    popoverController_ = popover;
    rootPopoverButtonItem_ = barButtonItem;
    if (auto* top = substitutable(splitView)) top->showRootPopoverButtonItem(barButtonItem);
}

void RootViewController::splitViewControllerWillShowViewController(UISplitViewController& splitView,
                                                                   UIViewController&,
                                                                   const UIBarButtonItemRef& barButtonItem) {
    if (auto* top = substitutable(splitView)) top->invalidateRootPopoverButtonItem(barButtonItem);
    // With the list visible again the popover and its button no longer apply; dropping them keeps
    // pushViewController from dismissing an old popover.
    popoverController_.reset();
    rootPopoverButtonItem_.reset();
}

}  // namespace velora::app

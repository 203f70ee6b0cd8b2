// The folder list's multi-select mode: the selection, its toolbar and the
// batch download, share and delete.
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/folderlist/FolderListDownload.h"
#include "Classes/filemanager/folderlist/RowActionRequests.h"
#include "Classes/cloudtree/OuterChainShareManagement.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Runs the mode in which rows are ticked and handled together. clickEditBtn switches it on and
// off, and the toolbar's height on screen, compared with kModeLine, decides which way;
// g_isEditing_ tells the rows. selection_ holds the ticks by section, each with an id and a folder
// flag. Download and share look the rows up again by section, while delete and move work from the
// stored ids, so rekeySelection has to bring both into line when the list changes. After a change
// of ticks, the title and the toolbar buttons are refreshed.
constexpr double kToolBarSeconds = 0.2;
// Below this the toolbar is shown.
constexpr CGFloat kModeLine = 666;
// With the arrow pointing down, the picker opens above this square, which spans x 312 to 363 and y
// 660 to 711.
constexpr CGRect kMoveAnchor{{312, 660}, {51, 51}};

}  // namespace

std::vector<int> CloudFileFoldManagerV::selectedSections() const { return selection_.sections(); }

// Unticking needs no lookup, so it also works for a row that has left the list. Ticking a section
// that holds neither folder nor file does nothing.
void CloudFileFoldManagerV::selectSection(int section, bool selected) {
    if (!selected) {
        selection_.untick(section);
    } else if (auto folder = rows_.folderAt(section)) {
        selection_.tick(section, {true, folder->foldIDString()});
    } else if (auto file = rows_.fileAt(section)) {
        selection_.tick(section, {false, file->fileIDString()});
    }
}

// The callback reads fileAt without a check, so it may be asked only about sections below
// itemCount.
void CloudFileFoldManagerV::rekeySelection() {
    selection_.follow(rows_.itemCount(), [this](int section) -> FolderListSelection::Item {
        if (auto folder = rows_.folderAt(section)) return {true, folder->foldIDString()};
        return {false, rows_.fileAt(section)->fileIDString()};
    });
}

void CloudFileFoldManagerV::animateEditToolBar(CGFloat y) {
    // Held weakly, so that an animation still running does not keep the toolbar alive after the
    // list is gone.
    const std::weak_ptr<UIView> bar = g_EditToolBarView_;
    // Below the table the toolbar would still show on a screen as high as
    // the list: out of the mode it hides once it has slid down.
    const bool hides = y > kModeLine;
    // Needed in both directions: a hidden view would slide in or out unseen.
    g_EditToolBarView_->setHidden(false);
    UIView::animateWithDuration(
        kToolBarSeconds,
        [bar, y] {
            if (auto view = bar.lock()) view->setFrame({{0, y}, {818, kEditToolBarHeight}});
        },
        [bar, hides](bool) {
            // The position is tested again because the mode may have been switched back on during
            // the 0.2 seconds; the toolbar is then above the line and must stay visible.
            if (auto view = bar.lock()) view->setHidden(hides && view->frame().origin.y > kModeLine);
        });
}

// A toggle, so a second call undoes the first; showEditToolBar is the form for a caller that wants
// a given state. The ticks are dropped either way.
void CloudFileFoldManagerV::clickEditBtn() {
    selection_.clear();
    if (g_EditToolBarView_->frame().origin.y > kModeLine) {
        // One file is enough, otherwise one folder that is no system folder. With no files and the
        // flags 1, 1, 0 the third folder makes the mode available; with 1, 1 only the notice
        // appears.
        bool selectable = rows_.fileCount() > 0;
        for (int section = 0; section < rows_.folderCount() && !selectable; ++section) {
            selectable = Value(rows_.folderAt(section)->foldIsSystemFold()).intValue() == 0;
        }
        if (!selectable) return timedNotice("没有文件可供多选");
        g_isEditing_ = true;
        g_NavigationAdd_->setEnabled(false);
        g_NavigationEdit_->setTitle("取 消");
        animateEditToolBar(kEditToolBarShownY);
        if (rows_.folderCount() > 0) {
            g_FileFoldTV_->reloadData();
            // The index path is row 0 of the last folder's section: with 5 folders, section 4.
            // Files come after the folders, so they start right below it.
            g_FileFoldTV_->scrollToRowAtIndexPath(NSIndexPath(0, rows_.folderCount() - 1),
                                                  UITableViewScrollPosition::Top, false);
        }
    } else {
        g_isEditing_ = false;
        g_NavigationAdd_->setEnabled(true);
        g_NavigationEdit_->setTitle("多 选");
        animateEditToolBar(kEditToolBarHiddenY);
    }
    // Rows read g_isEditing_ and the ticks when they are set up, so both directions need the
    // reload.
    g_FileFoldTV_->reloadData();
    refreshTitleLabel();
    refreshEditUIBtnStatus();
}

// Calls the toggle only when the state differs; asking for the mode while it is on keeps the
// ticks.
void CloudFileFoldManagerV::showEditToolBar(bool show) {
    const CGFloat y = g_EditToolBarView_->frame().origin.y;
    if ((show && y > kModeLine) || (!show && y < kModeLine)) clickEditBtn();
}

void CloudFileFoldManagerV::refreshEditUIBtnStatus() {
    const bool any = !selection_.empty();
    g_BtnShareEditTool_->setEnabled(any);
    g_BtnDelEditTool_->setEnabled(any);
    // One ticked folder switches the download off for the whole selection, as only files can be
    // queued.
    g_BtnDownLoadEditTool_->setEnabled(any && !selection_.holdsFolder());
}

void CloudFileFoldManagerV::cloudManagerFoldCellClickSelectFoldBtn(CloudManagerFoldCell& cell) {
    // The tick is copied from the cell because cells are reused; folderCell and fileCell restore
    // it from selection_.
    selectSection(cell.myIndexPath().section(), cell.cellIsSelected());
    refreshTitleLabel();
    refreshEditUIBtnStatus();
}

void CloudFileFoldManagerV::cloudManagerFileCellClickSelectFileBtn(cloudManagerFileCell& cell) {
    selectSection(cell.myIndexPath().section(), cell.cellIsSelected());
    refreshTitleLabel();
    refreshEditUIBtnStatus();
}

void CloudFileFoldManagerV::clickEditDownLoad() {
    if (!FileManagerNotice::isOnline()) return timedNotice(kOffline);
    if (selection_.empty()) return timedNotice("请先选择文件");
    bool queued = false;
    for (const auto& [section, item] : selection_.bySection()) {
        if (auto file = rows_.fileAt(section)) {
            FolderListDownload::queue(*file);
            queued = true;
        }
    }
    // With nothing queued, for example when the ticked rows have left the list, the ticks stay and
    // no notice appears.
    if (!queued) return;
    timedNotice(kQueued);
    selection_.clear();
    // The mode stays, with nothing ticked: rows, title and toolbar say so.
    g_FileFoldTV_->reloadData();
    refreshTitleLabel();
    refreshEditUIBtnStatus();
}

void CloudFileFoldManagerV::clickEditShare() {
    if (!FileManagerNotice::isOnline()) {
        std::make_shared<UIAlertView>("网络故障", "请先确保网络畅通", std::weak_ptr<UIAlertViewDelegate>{}, "确认",
                                      std::vector<std::string>{})
            ->show();
        return;
    }
    if (selection_.empty()) return;
    auto requests = Array::make();
    for (const auto& [section, item] : selection_.bySection()) {
        // A ticked row that left the list has nothing to share.
        if (auto folder = rows_.folderAt(section)) {
            requests->push(Value(RowActionRequests::shareFolder(*folder)));
        } else if (auto file = rows_.fileAt(section)) {
            requests->push(Value(RowActionRequests::shareFile(*file)));
        }
    }
    auto& sharing = OuterChainShareManagement::shareOuterChainShareManagement();
    sharing.outerChainShareThree(requests);
    // The links come back together through setOuterChainBatchValue.
    sharing.setDelegate(self());
}

void CloudFileFoldManagerV::setOuterChainBatchValue(const ArrayRef& results) {
    addressString_.clear();
    for (std::size_t i = 0; results && i < results->size(); ++i) {
        const Value address = results->at(i)[OuterChainShareManagement::kFileAddressKey];
        // The break depends on the position, not on the link, so a result without one leaves an
        // empty line: three results lacking the second give the first link, a blank line and the
        // third.
        if (i > 0) addressString_ += "\r\n";
        if (address.isString()) addressString_ += address.string();
    }
    outLineString_ = shareTextFor(addressString_);
    showShareSheet(kBatchShareSheet);
}

// Only asks. The ticks stay in selection_ until button 1 brings alertViewClickedButtonAtIndex to
// deleteSelection.
void CloudFileFoldManagerV::clickEditDelete() {
    if (!FileManagerNotice::isOnline()) return timedNotice(kOfflineFullComma);
    if (selection_.empty()) return timedNotice("请先选择文件");
    auto question = std::make_shared<UIAlertView>("删除指定文件", "注意：文件删除后不可恢复", self(), "取消",
                                                  std::vector<std::string>{"确认"});
    question->setTag(kBatchDeleteAlert);
    question->show();
}

void CloudFileFoldManagerV::deleteSelection() {
    for (const auto& [section, item] : selection_.bySection()) {
        // All or nothing: one queued file stops the batch before any request, and the ticks are
        // kept.
        if (!item.isFolder && FolderListDownload::isQueued(item.id)) return timedNotice("删除失败，存在文件在下载队列中");
    }
    busyNotice(kDeleting);
    send(CloudRequestStyles::kDelFile, RowActionRequests::deleteTicked(selection_));
    // Comes after the request has been built, because deleteTicked reads the ids from the
    // selection.
    selection_.clear();
}

void CloudFileFoldManagerV::clickEditSelectAllOrCancel() {
    // Sections run folders first, then files: with 3 folders and 4 files this loop covers 0 to 2
    // and the next 3 to 6. System folders are passed over, as they cannot be part of a batch.
    for (int section = 0; section < rows_.folderCount(); ++section) {
        if (Value(rows_.folderAt(section)->foldIsSystemFold()).intValue() == 0) selectSection(section, true);
    }
    for (int section = rows_.folderCount(); section < rows_.itemCount(); ++section) selectSection(section, true);
    g_FileFoldTV_->reloadData();
    refreshTitleLabel();
    refreshEditUIBtnStatus();
}

void CloudFileFoldManagerV::clickEditMove() {
    if (selection_.empty()) return timedNotice("请先选择文件");
    auto owner = delegate_.lock();
    if (!owner) return;
    std::vector<std::string> files;
    for (const auto& [section, item] : selection_.bySection()) {
        // Only files are moved. Ticked folders are left out, and a selection of nothing but
        // folders ends without a message.
        if (!item.isFolder) files.push_back(item.id);
    }
    if (files.empty()) return;
    owner->CloudFileFoldManagerVMoveFileFold(*this, files, {}, UIPopoverArrowDirectionDown, kMoveAnchor);
}

void CloudFileFoldManagerV::clickSignFold() {
    if (!FileManagerNotice::isOnline()) return timedNotice(kOfflineFullComma);
    auto& tree = CloudModelControl::defaultCloudModelControl();
    // Emptied once, before the two requests for the two tags, so that files listed earlier do not
    // remain beside the new answers.
    if (tree.signFoldModel()) tree.signFoldModel()->subFileArray().clear();
    send(CloudRequestStyles::kGetSignFile, Dict::make({{"tag", "重要"}}));
    send(CloudRequestStyles::kGetSignFile, Dict::make({{"tag", "喜爱"}}));
    if (auto owner = delegate_.lock()) owner->CloudFileFoldManagerVClickGotoSignFold(*this);
}

}  // namespace velora::app

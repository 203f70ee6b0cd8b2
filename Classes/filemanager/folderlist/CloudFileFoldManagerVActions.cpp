// The folder list's actions on one row: share, delete, download with the
// overwrite question, the new-folder prompt, rename, star and move.
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/folderlist/FolderListDownload.h"
#include "Classes/filemanager/folderlist/RowActionRequests.h"
#include "Classes/cloudtree/OuterChainShareManagement.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/text/UIPasteboard.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Turns taps on a row, on an alert or on the share sheet into cloud requests and into messages to
// the owner. A handler looks its row up by the section in the cell's index path and gives up when
// nothing is there; most then check the connection, show a notice and call send. What a later step
// needs waits in members: the links until the share sheet is answered, the file until the
// overwrite question is. Alerts and sheets are told apart by tag, and the batch ones from
// multi-select mode end in the same two handlers. g_CellToolBarShowNum_ is the section whose
// toolbar is open, -1 for none.
bool CloudFileFoldManagerV::hasStarTag(const CloudFileModel& file) { return Text::utf16Length(file.fileTAGString()) > 1; }

// The constant is used as a plain prefix: the addresses follow it, and a placeholder inside it
// would appear as written.
std::string CloudFileFoldManagerV::shareTextFor(const std::string& addresses) {
    return std::string(kShareTextFormat) + addresses;
}

// The alert gets an empty delegate, so closing it does not reach alertViewClickedButtonAtIndex.
void CloudFileFoldManagerV::showAlertMessage(const std::string& text) {
    std::make_shared<UIAlertView>("提示", text, std::weak_ptr<UIAlertViewDelegate>{}, "确定",
                                  std::vector<std::string>{})
        ->show();
}

// ---- share

void CloudFileFoldManagerV::shareOne(const DictRef& parameters) {
    if (!FileManagerNotice::isOnline()) return timedNotice(kOffline);
    auto& sharing = OuterChainShareManagement::shareOuterChainShareManagement();
    sharing.outerChainShareOne(parameters);
    // The link comes back through setOuterChainValue, which opens the share sheet.
    sharing.setDelegate(self());
}

void CloudFileFoldManagerV::CloudManagerFoldCellClickShare(CloudManagerFoldCell& cell) {
    if (auto folder = rows_.folderAt(cell.myIndexPath().section())) shareOne(RowActionRequests::shareFolder(*folder));
}

void CloudFileFoldManagerV::cloudManagerFileCellClickShareBtn(cloudManagerFileCell& cell) {
    if (auto file = rows_.fileAt(cell.myIndexPath().section())) shareOne(RowActionRequests::shareFile(*file));
}

// A null result, a non-zero status and an address that is empty or no string all end in the same
// notice. Only a usable link replaces the stored texts and opens the sheet.
void CloudFileFoldManagerV::setOuterChainValue(const DictRef& result, int status) {
    auto& overlay = YBProgressShow::defaultProgress();
    // The waiting display goes first, because the failure notice below uses the same overlay.
    overlay.hide();
    const Value address = result ? result->get(OuterChainShareManagement::kFileAddressKey) : Value();
    // A reply without a link has nothing to share.
    if (status != 0 || !address.isString() || address.string().empty()) {
        overlay.showTextHideAfterDelayTime("获取外链失败", FileManagerNotice::kTextMode, true, YBProgressShow::kNoticeSeconds);
        return;
    }
    // Both forms are kept because the user chooses later: copying takes the bare address, mail
    // takes the text with its prefix.
    fileAddress_ = address.string();
    outLineString_ = shareTextFor(fileAddress_);
    showShareSheet(kSingleShareSheet);
}

// No cancel or destructive title is passed, so the three titles have the indexes 0 mail, 1 copy
// and 2 cancel, which actionSheetClickedButtonAtIndex relies on. The tag tells it whether a single
// link or a batch is being shared.
void CloudFileFoldManagerV::showShareSheet(int tag) {
    auto sheet = std::make_shared<UIActionSheet>(std::nullopt, self(), std::nullopt, std::nullopt,
                                                 std::vector<std::string>{"邮件外链分享", "复制外链地址", "取消分享"});
    sheet->setTag(tag);
    sheet->showInView(self());
}

// For a single link, cancel needs no work. For a batch, each of the three buttons also calls
// clickEditBtn, which is a toggle: it leaves multi-select mode only because the mode is still on
// when the sheet is answered.
void CloudFileFoldManagerV::actionSheetClickedButtonAtIndex(UIActionSheet& sheet, int buttonIndex) {
    auto owner = delegate_.lock();
    if (sheet.tag() == kSingleShareSheet) {
        if (buttonIndex == 0 && owner) owner->CloudFileFoldManagerVGotoSendOutLineMail(*this, outLineString_);
        if (buttonIndex == 1) {
            UIPasteboard::generalPasteboard().setString(fileAddress_);
            showAlertMessage("已粘贴到剪贴板！");
        }
        return;
    }
    if (sheet.tag() != kBatchShareSheet) return;
    if (buttonIndex == 0) {
        // Leaving the mode clears the ticks but not outLineString_, so the mail below still gets
        // its text.
        clickEditBtn();
        if (owner) owner->CloudFileFoldManagerVGotoSendOutLineMail(*this, outLineString_);
    } else if (buttonIndex == 1) {
        // Copies the bare links, one to a line, without the prefix that the mail text has.
        UIPasteboard::generalPasteboard().setString(addressString_);
        showAlertMessage("已粘贴到剪贴板！");
        clickEditBtn();
    } else if (buttonIndex == 2) {
        clickEditBtn();
    }
}

// ---- delete

void CloudFileFoldManagerV::CloudManagerFoldCellClickDel(CloudManagerFoldCell& cell) {
    auto folder = rows_.folderAt(cell.myIndexPath().section());
    if (!folder) return;
    if (!FileManagerNotice::isOnline()) {
        auto& overlay = YBProgressShow::defaultProgress();
        overlay.showTextHideAfterDelayTime(kOffline, FileManagerNotice::kSpinnerMode, true, YBProgressShow::kNoticeSeconds);
        overlay.showInView(self());
        return;
    }
    busyNotice(kDeleting);
    // Closes the row toolbar. Sections shift when a row goes: after section 3 is deleted, the
    // former section 4 takes its number and would be drawn with the toolbar open.
    g_CellToolBarShowNum_ = -1;
    send(CloudRequestStyles::kDelFold, RowActionRequests::deleteFolder(*folder));
}

void CloudFileFoldManagerV::cloudManagerFileCellClickDelFileBtn(cloudManagerFileCell& cell) {
    auto file = rows_.fileAt(cell.myIndexPath().section());
    if (!file) return;
    if (!FileManagerNotice::isOnline()) return timedNotice(kOffline);
    // A file still in the download queue is refused before any request goes out; deleteSelection
    // applies the same rule to a batch.
    if (FolderListDownload::isQueued(file->fileIDString())) return timedNotice("删除失败，该文件正在下载队列中");
    busyNotice(kDeleting);
    g_CellToolBarShowNum_ = -1;
    send(CloudRequestStyles::kDelFile, RowActionRequests::deleteFile(*file));
}

// ---- download

void CloudFileFoldManagerV::cloudManagerFileCellClickDownLoadBtn(cloudManagerFileCell& cell) {
    auto file = rows_.fileAt(cell.myIndexPath().section());
    if (!file) return;
    if (!FileManagerNotice::isOnline()) return timedNotice(kOffline);
    if (FolderListDownload::asksBeforeOverwrite(*file)) {
        // The answer arrives later in alertViewClickedButtonAtIndex, so the file itself is kept,
        // not its section, which may mean another row by then.
        g_upLoadFileModel_ = file;
        auto question = std::make_shared<UIAlertView>("本地已经存在是否覆盖", "", self(), "取消",
                                                      std::vector<std::string>{"下载"});
        question->setTag(kOverwriteAlert);
        question->show();
        return;
    }
    timedNotice(kQueued);
    FolderListDownload::queue(*file);
    g_FileFoldTV_->reloadData();
}

// ---- new folder

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickCreateFold(CloudFFMAddV&) {
    // Checked before the user types a name; createFold makes no connection check of its own.
    if (!FileManagerNotice::isOnline()) return timedNotice(kOffline);
    g_newFoldAlertView_ = std::make_shared<UIAlertView>("新建文件夹", "\n", self(), "取消",
                                                        std::vector<std::string>{"确认"});
    g_newFoldAlertView_->setTag(kNewFoldAlert);
    // The alert lays out only fields of its own: the name field is one.
    g_tfNewFold_ = g_newFoldAlertView_->addTextField(false);
    setUpNewFoldField(*g_tfNewFold_);
    g_tfNewFold_->setDelegate(self());
    g_newFoldAlertView_->show();
    g_tfNewFold_->becomeFirstResponder();
    removeAddView();
}

// Other fields that share this delegate are let through untouched. For the name field, Return does
// the same as the confirm button.
bool CloudFileFoldManagerV::textFieldShouldReturn(UITextField& field) {
    if (&field != g_tfNewFold_.get()) return true;
    // Closed with kNoButton because createFold is called directly below; button 1 is what makes
    // the alert handler create the folder, and one entry must not create it twice.
    if (g_newFoldAlertView_) g_newFoldAlertView_->dismissWithClickedButtonIndex(UIAlertView::kNoButton, true);
    createFold();
    return true;
}

// Reached from the Return key and from the alert's confirm button. The name is read from
// g_tfNewFold_, so that field must outlive the alert's closing.
void CloudFileFoldManagerV::createFold() {
    const std::string name = g_tfNewFold_->text();
    if (name.empty()) return timedNotice("创建失败，新建文件夹名字不能为空");
    if (!rows_.folder()) return;
    // The path limits the check to the folder on show; the same name under another folder is no
    // obstacle.
    if (CloudModelControl::defaultCloudModelControl().isFoldExist(name, rows_.folder()->foldPathString())) {
        return timedNotice("创建失败，已存在该名称文件夹");
    }
    busyNotice("创建文件夹中...");
    send(CloudRequestStyles::kCreateFold, RowActionRequests::createFolder(*rows_.folder(), name));
}

// Cancel is button 0 in these alerts, so 1 is the confirming button. The batch question is put by
// clickEditDelete.
void CloudFileFoldManagerV::alertViewClickedButtonAtIndex(UIAlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kNewFoldAlert:
        // Only the alert is let go here; the field stays, as createFold reads the name from it.
        g_newFoldAlertView_.reset();
        if (buttonIndex == 1) createFold();
        break;
    case kBatchDeleteAlert:
        if (buttonIndex == 1) deleteSelection();
        break;
    case kOverwriteAlert:
        if (buttonIndex == 1 && g_upLoadFileModel_) {
            timedNotice(kQueued);
            FolderListDownload::queue(*g_upLoadFileModel_);
            // Closes the toolbar of the row that asked; the reload below draws it closed.
            g_CellToolBarShowNum_ = -1;
            g_FileFoldTV_->reloadData();
        }
        break;
    default:
        break;
    }
}

// ---- rename, star, move

void CloudFileFoldManagerV::beginRename(UITableViewCell& cell, const NSIndexPath& indexPath) {
    cell.setSelectionStyle(UITableViewCellSelectionStyle::None);
    g_isRenaming_ = true;
    // Must come before the scroll: the bottom inset of 450 lets even the last row rise, and a
    // scroll to Bottom then ends above that space. The root list keeps 50 at the top.
    g_FileFoldTV_->setContentInset({isRootV_ ? 50.0 : 0.0, 0, 450, 0});
    g_FileFoldTV_->scrollToRowAtIndexPath(indexPath, UITableViewScrollPosition::Bottom, true);
}

void CloudFileFoldManagerV::endRename(UITableViewCell& cell) {
    g_isRenaming_ = false;
    cell.setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    // Takes the bottom space back from 450 to 60; the top must match beginRename or the list would
    // jump.
    g_FileFoldTV_->setContentInset({isRootV_ ? 50.0 : 0.0, 0, 60, 0});
}

void CloudFileFoldManagerV::cloudManagerFoldCellClickBeginRenameFoldBtn(CloudManagerFoldCell& cell) {
    if (rows_.isFolderSection(cell.myIndexPath().section())) beginRename(cell, cell.myIndexPath());
}

void CloudFileFoldManagerV::cloudManagerFileCellClickBeginRenameFileBtn(cloudManagerFileCell& cell) {
    beginRename(cell, cell.myIndexPath());
}

void CloudFileFoldManagerV::cloudManagerFoldCellClickEndRenameFoldBtn(CloudManagerFoldCell& cell) { endRename(cell); }

void CloudFileFoldManagerV::cloudManagerFileCellClickEndRenameFileBtn(cloudManagerFileCell& cell) { endRename(cell); }

void CloudFileFoldManagerV::cloudManagerFoldCellClickRenameFoldBtn(CloudManagerFoldCell& cell) {
    auto folder = rows_.folderAt(cell.myIndexPath().section());
    if (!folder) return;
    if (!FileManagerNotice::isOnline()) return timedNotice(kOffline);
    const std::string name = cell.tfFoldName()->text();
    if (CloudModelControl::defaultCloudModelControl().isFoldExist(name, rows_.folder()->foldPathString())) {
        timedNotice("修改失败,已存在该名称文件夹");
        // Redraws the row from the model, which puts the old name back in place of the typed one.
        g_FileFoldTV_->reloadData();
        return;
    }
    busyNotice("重命名中...");
    send(CloudRequestStyles::kRenameFold, RowActionRequests::renameFolder(*folder, name));
    g_CellToolBarShowNum_ = -1;
}

void CloudFileFoldManagerV::cloudManagerFileCellClickRenameFileBtn(cloudManagerFileCell& cell) {
    auto file = rows_.fileAt(cell.myIndexPath().section());
    if (!file) return;
    if (!FileManagerNotice::isOnline()) {
        timedNotice(kOffline);
        // Discards the typed name by drawing the row from the model again.
        g_FileFoldTV_->reloadData();
        return;
    }
    send(CloudRequestStyles::kRenameFile, RowActionRequests::renameFile(*file, cell.tfFileName()->text(), isSignFold_));
    g_CellToolBarShowNum_ = -1;
    busyNotice("重命名中...");
}

void CloudFileFoldManagerV::cloudManagerFileCellClickSignFileBtn(cloudManagerFileCell& cell) {
    auto file = rows_.fileAt(cell.myIndexPath().section());
    if (!file) return;
    if (!FileManagerNotice::isOnline()) return timedNotice(kOffline);
    auto owner = delegate_.lock();
    // A tag counts as a star from two UTF-16 units on. With the tag 重要 this gives false, so the
    // owner gets 2 and the star is removed. In the starred list every file counts as starred, so a
    // tap there removes.
    const bool star = !hasStarTag(*file) && !isSignFold_;
    if (owner) owner->CloudFileFoldManagerVIsCancelSign(star ? 1 : 2);
    busyNotice(star ? "标星中..." : "取消标星中...");
    send(CloudRequestStyles::kSignFile, RowActionRequests::star(*file, star));
}

void CloudFileFoldManagerV::cloudManagerFileCellClickMoveFileBtn(cloudManagerFileCell& cell) {
    auto file = rows_.fileAt(cell.myIndexPath().section());
    auto owner = delegate_.lock();
    if (!file || !owner) return;
    const CGRect area = bounds();
    // Moves one file and no folders. Direction 0 asks for no arrow, so the picker hangs on a
    // single point: in a list 818 wide and 1000 high it is (326.5, 500).
    owner->CloudFileFoldManagerVMoveFileFold(*this, {file->fileIDString()}, {}, 0,
                                             {{(area.size.width - 165) / 2, area.size.height / 2}, {1, 1}});
}

}  // namespace velora::app

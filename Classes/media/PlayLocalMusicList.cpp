/*
 * Fills a table from the session's play list and turns taps on its rows into play and delete
 * actions. The row count, the cells and the selection each read the list afresh, so a removal
 * shows at the next reload. Which entry plays is state shared beyond the panel: the saved music
 * name tells which file, the player index in Common tells which row carries the mark. viewDidLoad
 * has to run before rows are built or selected, because it sets the context pointer that both
 * steps use.
 */
#include "Classes/media/PlayLocalMusicList.h"

#include "Classes/media/MyMusicList.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/Common.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UINavigationItem.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGRect kBarPictureFrame{{0, 0}, {320, 48}};

}  // namespace

PlayLocalMusicList::PlayLocalMusicList(const ArrayRef& localMusic)
    : UIViewController(std::string(kNibName)), localMusic_(localMusic) {}

// The strings must match the outlet names in the interface file. Either outlet may stay null, so
// later code tests both before using them.
void PlayLocalMusicList::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("localTable", localTable_);
    connections.outlet("myToobar", myToobar_);
}

void PlayLocalMusicList::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (myToobar_) {
        auto picture = std::make_shared<UIImageView>(UIImage::imageNamed("musicbar.png"));
        picture->setFrame(kBarPictureFrame);
        // The white title stays on the picture when the panel is wider.
        picture->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        // Index 1 puts the picture just above the bar's lowest subview and leaves the rest of the
        // bar's content on top of it.
        myToobar_->insertSubviewAtIndex(picture, 1);
    }
    app_ = &AppContextManagement::shareAppContextManagement();
    fileUrl_ = format("%@%@", Paths::homeDirectory(), kMusicFolder);
    if (localTable_) localTable_->setBackgroundView(std::make_shared<UIImageView>(UIImage::imageNamed("doc_table_background.png")));
    if (myToobar_) {
        // The title belongs to a navigation item, so a bar that came without one gets an empty one
        // first.
        if (!myToobar_->topItem()) myToobar_->pushNavigationItem(std::make_shared<UINavigationItem>());
        myToobar_->topItem()->setTitle(kTitle);
        myToobar_->setTintColor(UIColor::whiteColor());
    }
}

bool PlayLocalMusicList::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

void PlayLocalMusicList::hidMusicList() {
    if (auto delegate = musicList_delegate()) delegate->hidListView();
}

ArrayRef PlayLocalMusicList::playList() const {
    return AppContextManagement::shareAppContextManagement().playLocalMusic();
}

int PlayLocalMusicList::tableViewNumberOfRowsInSection(UITableView&, int) {
    const ArrayRef list = playList();
    return list ? static_cast<int>(list->size()) : 0;
}

std::optional<CGFloat> PlayLocalMusicList::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> PlayLocalMusicList::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                    const NSIndexPath& indexPath) {
    auto cell = MyMusicList::dequeueOrLoad(tableView, kCellIdentifier);
    const int row = indexPath.row();
    const auto entry = PlayListMusicModel::entryAt(*playList(), static_cast<std::size_t>(row));
    cell->showBtnForDown(false);
    cell->showDeleForMusiclList();
    // A reused cell may still show the mark of its earlier row; markIfPlaying puts it back where
    // it belongs.
    cell->hidePlayIcon();
    cell->musicName->setText(entry->localMusicName());
    cell->musicSize->setText(UpDownloaderCommon::sizePresent(entry->musicSizeBytes()));
    // The tag carries the row to showAcitonSheet: row 3 gets 1003. It is fixed when the cell is
    // built, so a reload must follow each change of the list.
    cell->deleBtn->setTag(row + kDeleteTagBase);
    cell->deleBtn->setImage(UIImage::imageNamed("delete_ipad"));
    cell->deleBtn->setEnabled(true);
    // A reused cell keeps its button's earlier action.
    cell->deleBtn->removeTarget(nullptr, UIControlEventTouchUpInside);
    // The action holds the panel weakly; a strong pointer would make a cycle of panel, table, cell
    // and button.
    std::weak_ptr<PlayLocalMusicList> self = std::static_pointer_cast<PlayLocalMusicList>(shared_from_this());
    cell->deleBtn->addTarget(self, [self](UIControl& sender) {
        if (auto panel = self.lock()) panel->showAcitonSheet(sender);
    });
    markIfPlaying(*cell, entry->localMusicName(), row);
    return cell;
}

// The entry started from the play list that the local player plays now.
void PlayLocalMusicList::markIfPlaying(MyMusicList& cell, const std::string& name, int row) {
    const auto& player = MusicPlayerSlots::localPlayer();
    if (app_->saveMusicName() != name || !player || !player->isPlaying()) return;
    cell.deleBtn->setEnabled(false);
    cell.showPlayIcon();
    // The index follows the entry when rows shift: if row 1 is removed while row 3 plays, the
    // rebuilt cell is row 2 and the index becomes 2.
    Common::sharedManager().setMusicPlayerIndex(row);
    MusicPlayerSlots::setPlayIndex(row);
}

// Gives null for a negative row, a missing table or a row that has no cell on screen, so callers
// test the result.
std::shared_ptr<MyMusicList> PlayLocalMusicList::cellAtRow(int row) const {
    if (!localTable_ || row < 0) return nullptr;
    return std::dynamic_pointer_cast<MyMusicList>(localTable_->cellForRowAtIndexPath(NSIndexPath(row, 0)));
}

void PlayLocalMusicList::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const int row = indexPath.row();
    const auto entry = PlayListMusicModel::entryAt(*playList(), static_cast<std::size_t>(row));
    if (!entry) return;
    app_->setPlayMusicNmae(std::string());
    // The old mark goes first, so choosing the marked row again leaves it marked. The index must
    // still be the old one here; it is replaced at the end.
    if (auto marked = cellAtRow(Common::sharedManager().musicPlayerIndex())) marked->hidePlayIcon();
    if (auto chosen = cellAtRow(row)) chosen->showPlayIcon();
    app_->setSaveMusicName(entry->localMusicName());
    if (auto delegate = musicList_delegate()) delegate->playLocalList(row);
    Common::sharedManager().setMusicPlayerIndex(row);
}

// No sheet appears: the entry is removed at once. Tag 1002 means row 2, and a row outside the list
// removes nothing. The reload then gives the remaining buttons their new tags.
void PlayLocalMusicList::showAcitonSheet(UIControl& sender) {
    showBtn_ = sender.tag() - kDeleteTagBase;
    const ArrayRef list = playList();
    if (list && showBtn_ >= 0 && static_cast<std::size_t>(showBtn_) < list->size()) {
        list->removeAt(static_cast<std::size_t>(showBtn_));
    }
    if (localTable_) localTable_->reloadData();
}

}  // namespace velora::app

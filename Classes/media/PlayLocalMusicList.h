#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Array.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/media/MusicList_delegate.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The play-list panel beside the music screen, from the interface file
// "PlayLocalMusicList": one 48-point row per entry of the session's play
// list, with its name, its size and a delete button. Selecting a row asks
// the delegate to play it; deleting removes the entry from the play list at
// once and leaves the file on disk. The row of the file the local player is
// playing from the play list shows the play mark and cannot be deleted.
// Main thread.
class PlayLocalMusicList : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr const char* kNibName = "PlayLocalMusicList";
    static constexpr const char* kTitle = "播放列表";
    static constexpr const char* kCellIdentifier = "MyMusicList";
    static constexpr const char* kMusicFolder = "/Documents/musicDir";
    static constexpr CGFloat kRowHeight = 48;
    static constexpr int kDeleteTagBase = 1000;

    // The platform's initPlayUrl: with the play list (not kept alive here).
    explicit PlayLocalMusicList(const ArrayRef& localMusic);

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void hidMusicList();
    void showAcitonSheet(UIControl& sender);

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    std::shared_ptr<MusicList_delegate> musicList_delegate() const { return musicList_delegate_.lock(); }
    void setMusicList_delegate(std::weak_ptr<MusicList_delegate> delegate) { musicList_delegate_ = std::move(delegate); }
    const std::shared_ptr<UITableView>& localTable() const { return localTable_; }
    void setLocalTable(std::shared_ptr<UITableView> table) { localTable_ = std::move(table); }
    const std::shared_ptr<UINavigationBar>& myToobar() const { return myToobar_; }
    const std::string& fileUrl() const { return fileUrl_; }
    int showBtn() const { return showBtn_; }

private:
    std::weak_ptr<Array> localMusic_;
    std::shared_ptr<UITableView> localTable_;
    std::shared_ptr<UINavigationBar> myToobar_;
    AppContextManagement* app_ = nullptr;
    std::string fileUrl_;
    int showBtn_ = 0;
    std::weak_ptr<MusicList_delegate> musicList_delegate_;

    ArrayRef playList() const;
    void markIfPlaying(class MyMusicList& cell, const std::string& name, int row);
    std::shared_ptr<MyMusicList> cellAtRow(int row) const;
};

}  // namespace velora::app

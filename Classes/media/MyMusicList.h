#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A music row, the last object of the interface file "MyMusicList": the
// file's picture, name, maker, time and size, the play mark, and the row's
// action buttons, of which the expanded part (the action button, the
// download and delete tools and their background) shows on demand.
// Main thread.
class MyMusicList : public UITableViewCell {
public:
    static constexpr const char* kNibName = "MyMusicList";

    // The cell the interface file builds.
    static std::shared_ptr<MyMusicList> fromNib();
    // A reused cell of the table, else a new one under `identifier` with the
    // rows' separator line at its foot.
    static std::shared_ptr<MyMusicList> dequeueOrLoad(UITableView& table, const std::string& identifier);

    void declareNibConnections(NibConnections& connections) override;

    // Shows or hides the action button, the tools and their background.
    void showBtnForDown(bool show);
    // Shows the action button and both tools (whatever `local` says).
    void isShowlocalMusic(bool local);
    // True turns the cell into the "more" row: no picture, expand button,
    // transfer button or size.
    void isHidMore(bool hide);
    void showDeleForMusiclList();
    void showPlayIcon();
    void hidePlayIcon();

    std::shared_ptr<UIImageView> musicImag;
    std::shared_ptr<UILabel> musicName;
    std::shared_ptr<UILabel> musicMake;
    std::shared_ptr<UILabel> musicTime;
    std::shared_ptr<UILabel> musicSize;
    std::shared_ptr<UIButton> upDownBtn;
    std::shared_ptr<UIButton> deleBtn;
    std::shared_ptr<UIButton> showActionBtn;
    std::shared_ptr<UIButton> toolDeleBtn;
    std::shared_ptr<UIImageView> playIcon;
    std::shared_ptr<UIImageView> actionImageBg;
};

}  // namespace velora::app
